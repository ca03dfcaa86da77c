#include "gui/GLNesting.h"

#include <GL/glew.h>

namespace GL {
namespace {
int g_matrix_nesting = 0;
int g_attrib_nesting = 0;
int g_texture_nesting = 0;
}  // namespace

void PushMatrix() {
  ++g_matrix_nesting;
  glPushMatrix();
}

void PopMatrix() {
  glPopMatrix();
  --g_matrix_nesting;
}

void PushAttrib(unsigned mask) {
  ++g_attrib_nesting;
  glPushAttrib(mask);
}

void PopAttrib() {
  glPopAttrib();
  --g_attrib_nesting;
}

void EnableTexture2D() {
  if (g_texture_nesting == 0) glEnable(GL_TEXTURE_2D);
  ++g_texture_nesting;
}

void DisableTexture2D() {
  if (g_texture_nesting == 1) glDisable(GL_TEXTURE_2D);
  --g_texture_nesting;
}

int MatrixNesting() { return g_matrix_nesting; }
int AttribNesting() { return g_attrib_nesting; }
int TextureNesting() { return g_texture_nesting; }

bool NestingIsBalanced() {
  return g_matrix_nesting == 0 && g_attrib_nesting == 0 && g_texture_nesting == 0;
}

}  // namespace GL
