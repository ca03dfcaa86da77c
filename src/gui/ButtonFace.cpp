/*
 * Draws a button's filled face and then its bevel as line strips in the current matrix, swapping
 * the light and dark edges between raised and sunken. Disabled changes only the fill, so the edges
 * still tell the two faces apart.
 */
#include "gui/ButtonFace.h"

#include <GL/glew.h>

#include <initializer_list>

#include "gui/Button.h"
#include "gui/ToolkitContext.h"

namespace {

void SetColor(const ColorRGBA& color) { glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha); }

struct Point {
  float x, y;
};

void Strip(const ColorRGBA& color, std::initializer_list<Point> points) {
  SetColor(color);
  glBegin(GL_LINE_STRIP);
  for (const Point& p : points) glVertex2f(p.x, p.y);
  glEnd();
}

}  // namespace

void DrawButtonFace(ButtonFace face, int32_t width, int32_t height, bool disabled) {
  const bool raised = face == ButtonFace::Raised;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  SetColor(disabled ? kDisabledFaceColor : raised ? kRaisedFaceColor : kSunkenFaceColor);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(0.0f, h);
  glVertex2f(w, h);
  glVertex2f(w, 0.0f);
  glEnd();
  glLineWidth(1.0f);
  if (raised) {
    Strip(kFaceLightColor, {{w, 0}, {0, 0}, {0, h}});
    Strip(kFaceDarkColor, {{0, h}, {w, h}, {w, 0}});
    // Runs one pixel inside the outer dark line: for 64 x 16 through (1, 15), (63, 15) and (63,
    // 1).
    Strip(kFaceDarkColor, {{1, h - 1}, {w - 1, h - 1}, {w - 1, 1}});
  } else {
    Strip(kFaceLightColor, {{0, h}, {w, h}, {w, 0}});
    Strip(kFaceDarkColor, {{w, 0}, {0, 0}, {0, h}});
    Strip(kFaceDarkColor, {{w - 1, 1}, {1, 1}, {1, h - 1}});
  }
}
