/*
 * Shows one colour as a bordered block and forwards left clicks, and drag releases, to its parent,
 * which is left to decide what picking that colour means.
 */
#include "gui/ColorExample.h"

#include "gui/ToolkitContext.h"

ColorExample::ColorExample(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                           int32_t height, const ColorRGBA& color, const std::string& tooltip)
    : FixedSizeControl(parent, name, top, left, width, height), color(color) {
  SetTooltip(tooltip);
}

void ColorExample::OnDraw() {
  DrawBorder(DefaultBorderColor);
  FillRect(color);
}

void ColorExample::OnLeftClick(MouseEventArgs&) { NotifyParent(); }

void ColorExample::OnLeftDrag(MouseEventArgs& event) {
  if (!event.leftDown) OnLeftClick(event);
}
