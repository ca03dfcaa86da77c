#include "gui/TexturedQuad.h"

#include <GL/glew.h>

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
