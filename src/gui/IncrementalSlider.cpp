/*
 * Reads both ends of the bar from the Slider's geometry at each draw, so the fill follows the
 * handle without state of its own.
 */
#include "gui/IncrementalSlider.h"

#include <GL/glew.h>

#include "gui/ToolkitContext.h"

namespace {
constexpr ColorRGBA kDisabledFill{24, 24, 24, 255};
}  // namespace

IncrementalSlider::IncrementalSlider(Control* parent, const std::string& name, int32_t top, int32_t left,
                                     int32_t width, int32_t height, bool horizontal)
    : Slider(parent, name, top, left, width, height, horizontal) {}

void IncrementalSlider::OnDraw() {
  const int32_t start = CapLength() / 2;
  const int32_t end = HandleCentre();
  const ColorRGBA& fill = disabled ? kDisabledFill : TintColor;
  // The fill's own alpha is ignored; the GUI alpha applies.
  glColor4ub(fill.r, fill.g, fill.b, Toolkit().Window.GuiAlpha);
  glBegin(GL_QUADS);
  if (IsHorizontal()) {
    // Halving truncates: heights 20 and 21 both give y 8 to 12.
    glVertex2i(start, height / 2 - 2);
    glVertex2i(start, height / 2 + 2);
    glVertex2i(end, height / 2 + 2);
    glVertex2i(end, height / 2 - 2);
  } else {
    glVertex2i(width / 2 - 2, start);
    glVertex2i(width / 2 + 2, start);
    glVertex2i(width / 2 + 2, end);
    glVertex2i(width / 2 - 2, end);
  }
  glEnd();
  // Drawn last because the bar runs on to the handle's centre, which the handle must cover.
  Slider::OnDraw();
}
