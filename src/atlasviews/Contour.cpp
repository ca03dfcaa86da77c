/*
 * Draws the vertices in immediate mode when there are no indices, and otherwise as indexed
 * elements read straight from the two vectors in client memory.
 */
#include "atlasviews/Contour.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"

void Contour::DrawDefault() {
  if (Indices.empty()) {
    glBegin(Mode);
    for (const glm::dvec3& v : Vertices) glVertex3d(v.x, v.y, v.z);
    glEnd();
    return;
  }
  if (Vertices.empty()) return;
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  // While a buffer is bound, GL takes the pointers below as offsets into it, so the bindings are
  // cleared first.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 0, Vertices.data());
  glDrawElements(Mode, static_cast<GLsizei>(Indices.size()), GL_UNSIGNED_INT, Indices.data());
  GL::PopClientAttrib();
}
