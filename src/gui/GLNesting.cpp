#include "gui/GLNesting.h"

#include <GL/glew.h>

namespace GL {
namespace {
int g_matrix_nesting = 0;
int g_attrib_nesting = 0;
int g_client_attrib_nesting = 0;
int g_texture_nesting = 0;
int g_depth_test_nesting = 0;

void Enable(GLenum capability, int& count) {
  if (count == 0) glEnable(capability);
  ++count;
}

void Disable(GLenum capability, int& count) {
  if (count == 1) glDisable(capability);
  --count;
}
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

void PushClientAttrib(unsigned mask) {
  ++g_client_attrib_nesting;
  glPushClientAttrib(mask);
}

void PopClientAttrib() {
  glPopClientAttrib();
  --g_client_attrib_nesting;
}

void EnableTexture2D() { Enable(GL_TEXTURE_2D, g_texture_nesting); }
void DisableTexture2D() { Disable(GL_TEXTURE_2D, g_texture_nesting); }
void EnableDepthTest() { Enable(GL_DEPTH_TEST, g_depth_test_nesting); }
void DisableDepthTest() { Disable(GL_DEPTH_TEST, g_depth_test_nesting); }

int MatrixNesting() { return g_matrix_nesting; }
int AttribNesting() { return g_attrib_nesting; }
int ClientAttribNesting() { return g_client_attrib_nesting; }
int TextureNesting() { return g_texture_nesting; }
int DepthTestNesting() { return g_depth_test_nesting; }

bool NestingIsBalanced() {
  return g_matrix_nesting == 0 && g_attrib_nesting == 0 && g_client_attrib_nesting == 0 &&
         g_texture_nesting == 0 && g_depth_test_nesting == 0;
}

}  // namespace GL
