// gui/ColorExample.h
// A colour swatch of the colour picker: the old and new colours and the palette's presets. A click
// reports the swatch to its parent, which reads its colour. GUI thread only.
#pragma once

#include <string>

#include "gui/FixedSizeControl.h"

class ColorExample : public FixedSizeControl {
 public:
  ColorExample(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height,
               const ColorRGBA& color, const std::string& tooltip);

  // The default-coloured border, then the swatch's colour with the GUI alpha over the whole control.
  void OnDraw() override;
  void OnLeftClick(MouseEventArgs& event) override;
  // The release that ends a drag counts as a click.
  void OnLeftDrag(MouseEventArgs& event) override;

  const ColorRGBA& Color() const { return color; }
  void SetColor(const ColorRGBA& value) { color = value; }

 private:
  ColorRGBA color;
};
