/*
 * Feeds each non-empty primitive straight from its vector's memory and puts the caller's buffer
 * binding and vertex array state back afterwards.
 */
#include "atlasviews/DrawPrimitives.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"

void DrawPrimitives(const std::vector<OutlinePrimitive>& primitives) {
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  // While a buffer is bound, glVertexPointer would take the address as an offset into it.
  if (bound != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (const OutlinePrimitive& primitive : primitives) {
    if (primitive.vertices.empty()) continue;
    glVertexPointer(2, GL_FLOAT, 0, primitive.vertices.data());
    glDrawArrays(static_cast<GLenum>(primitive.mode), 0,
                 static_cast<GLsizei>(primitive.vertices.size()));
  }
  if (bound != 0) glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
  GL::PopClientAttrib();
}
