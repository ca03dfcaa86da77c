/*
 * Scales a colour's alpha by the GUI opacity and fills a rectangle with the result in immediate
 * mode.
 */
#include "gui/FlatPicture.h"

#include <GL/glew.h>

ColorRGBA FlatPictureColour(const ColorRGBA& picture, uint8_t gui_alpha) {
  // Adding 127 rounds to nearest: 200 * 150 = 30000, plus 127, divided by 255 gives 118, where
  // plain division gives 117.
  const auto alpha = static_cast<uint8_t>((picture.a * gui_alpha + 127) / 255);
  return {picture.r, picture.g, picture.b, alpha};
}

void FillFlatPicture(const ColorRGBA& picture, uint8_t gui_alpha, float x0, float y0, float x1, float y1) {
  const ColorRGBA colour = FlatPictureColour(picture, gui_alpha);
  glColor4ub(colour.r, colour.g, colour.b, colour.a);
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x0, y1);
  glVertex2f(x1, y1);
  glVertex2f(x1, y0);
  glEnd();
}
