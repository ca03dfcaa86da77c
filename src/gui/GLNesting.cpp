/*
 * Pairs OpenGL state calls with the counters in the toolkit context. Pushes and pops always reach
 * OpenGL, while enables and disables reach it only at the outermost level.
 */
#include "gui/GLNesting.h"

#include <GL/glew.h>

#include "gui/ToolkitContext.h"

namespace GL {
namespace {
NestingCounters& Counters() { return Toolkit().Nesting; }

// Two nested calls take count from 0 to 2, but only the first calls glEnable.
void Enable(GLenum capability, int& count) {
  if (count == 0) glEnable(capability);
  ++count;
}

// Needs an earlier Enable: from 0 the count would become -1, and the next Enable would skip
// glEnable.
void Disable(GLenum capability, int& count) {
  if (count == 1) glDisable(capability);
  --count;
}
}  // namespace

void PushMatrix() {
  ++Counters().Matrix;
  glPushMatrix();
}

void PopMatrix() {
  glPopMatrix();
  --Counters().Matrix;
}

void PushAttrib(unsigned mask) {
  ++Counters().Attrib;
  glPushAttrib(mask);
}

void PopAttrib() {
  glPopAttrib();
  --Counters().Attrib;
}

void PushClientAttrib(unsigned mask) {
  ++Counters().ClientAttrib;
  glPushClientAttrib(mask);
}

void PopClientAttrib() {
  glPopClientAttrib();
  --Counters().ClientAttrib;
}

void EnableTexture2D() { Enable(GL_TEXTURE_2D, Counters().Texture); }
void DisableTexture2D() { Disable(GL_TEXTURE_2D, Counters().Texture); }
void EnableDepthTest() { Enable(GL_DEPTH_TEST, Counters().DepthTest); }
void DisableDepthTest() { Disable(GL_DEPTH_TEST, Counters().DepthTest); }

}  // namespace GL
