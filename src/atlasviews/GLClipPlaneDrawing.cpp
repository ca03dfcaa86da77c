/*
 * Each plane is given relative to its anchor, so both loading and filling translate there first
 * and then restore the matrix. The plane's number records its GL slot between enabling and
 * disabling, with -1 for unloaded.
 */
#include "atlasviews/GLClipPlaneDrawing.h"

#include <GL/glew.h>

#include <glm/geometric.hpp>

#include "gui/GLNesting.h"

void EnableClipPlane(int32_t number, GLClipPlane& plane) {
  plane.number = number;
  GL::PushMatrix();
  glTranslated(plane.anchor.x, plane.anchor.y, plane.anchor.z);
  // OpenGL transforms the equation by the model-view matrix current at this call, so the
  // translation can be popped straight after.
  glClipPlane(GL_CLIP_PLANE0 + number, plane.equation.data());
  GL::PopMatrix();
  glEnable(GL_CLIP_PLANE0 + number);
}

void EnableClipPlanes(std::vector<GLClipPlane>& planes) {
  for (size_t i = 0; i < planes.size(); ++i) EnableClipPlane(static_cast<int32_t>(i), planes[i]);
}

void DisableClipPlanes(std::vector<GLClipPlane>& planes) {
  for (GLClipPlane& plane : planes) {
    if (plane.number >= 0) glDisable(GL_CLIP_PLANE0 + plane.number);
    plane.number = -1;
  }
}

void DrawPlaneQuad(const GLClipPlane& plane) {
  const glm::dvec3 normal(plane.equation[0], plane.equation[1], plane.equation[2]);
  // For normal (0, 0, 1) and equation[3] = -5 the origin is (0, 0, 5) and along is (-1, 1, 0),
  // perpendicular to the normal.
  const glm::dvec3 origin = -plane.equation[3] * normal;
  const glm::dvec3 along(normal.y - normal.z, normal.z - normal.x, normal.x - normal.y);
  const glm::dvec3 u = 4096.0 * along;
  const glm::dvec3 v = 4096.0 * glm::cross(normal, along);
  GL::PushMatrix();
  glTranslated(plane.anchor.x, plane.anchor.y, plane.anchor.z);
  glBegin(GL_QUADS);
  for (const glm::dvec3& corner : {origin - u - v, origin + u - v, origin + u + v, origin - u + v})
    glVertex3d(corner.x, corner.y, corner.z);
  glEnd();
  GL::PopMatrix();
}
