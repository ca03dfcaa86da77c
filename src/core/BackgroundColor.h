// core/BackgroundColor.h
// The program-wide background colour that every frame clears to: red, green and blue bytes, black
// at start; the master form edits it. Main thread only.
#pragma once

#include <cstdint>

struct BackgroundColor {
  uint8_t r = 0, g = 0, b = 0;
};

BackgroundColor& TheBackgroundColor();
