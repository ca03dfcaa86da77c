/*
 * Emits one quad in OpenGL immediate mode; both variants pair t0 with y1 and t1 with y0, so t runs
 * against the order of the y arguments.
 */
#include "gui/TexturedQuad.h"

#include <GL/glew.h>

void DrawTexturedQuad(double s0, double s1, double t0, double t1, double x0, double x1, double y0,
                      double y1) {
  glBegin(GL_QUADS);
  glTexCoord2d(s0, t0);
  glVertex2d(x0, y1);
  glTexCoord2d(s0, t1);
  glVertex2d(x0, y0);
  glTexCoord2d(s1, t1);
  glVertex2d(x1, y0);
  glTexCoord2d(s1, t0);
  glVertex2d(x1, y1);
  glEnd();
}

// Whole-number texture coordinates such as 0 and 1 span the full picture; showing part of one
// needs the double variant.
void DrawTexturedQuadInt(int s0, int s1, int t0, int t1, int x0, int x1, int y0, int y1) {
  glBegin(GL_QUADS);
  glTexCoord2i(s0, t0);
  glVertex2i(x0, y1);
  glTexCoord2i(s0, t1);
  glVertex2i(x0, y0);
  glTexCoord2i(s1, t1);
  glVertex2i(x1, y0);
  glTexCoord2i(s1, t0);
  glVertex2i(x1, y1);
  glEnd();
}
