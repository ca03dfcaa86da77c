// gui/ColorRGBA.h
// Four bytes red, green, blue, alpha. When the toolkit draws one, the alpha comes from the GUI
// opacity (WindowState::GuiAlpha), never from the colour.
#pragma once

#include <cstdint>

struct ColorRGBA {
  uint8_t r = 0, g = 0, b = 0, a = 255;

  friend bool operator==(const ColorRGBA& x, const ColorRGBA& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
  friend bool operator!=(const ColorRGBA& x, const ColorRGBA& y) { return !(x == y); }
};
