#include "atlas/GLClipPlane.h"

#include <GL/glew.h>

#include <glm/geometric.hpp>

#include "gui/GLNesting.h"

void EnableClipPlane(int32_t number, GLClipPlane& plane) {
  plane.number = number;
  GL::PushMatrix();
  glTranslated(plane.anchor.x, plane.anchor.y, plane.anchor.z);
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

bool BoxClippedAway(const glm::dvec3& box_min, const glm::dvec3& box_max, const glm::dmat4& matrix,
                    const std::vector<GLClipPlane>& planes) {
  for (const GLClipPlane& plane : planes) {
    const glm::dvec4 equation(plane.equation[0], plane.equation[1], plane.equation[2], plane.equation[3]);
    bool any_kept = false;
    for (int corner = 0; corner < 8 && !any_kept; ++corner) {
      const glm::dvec3 at((corner & 1) ? box_max.x : box_min.x, (corner & 2) ? box_max.y : box_min.y,
                          (corner & 4) ? box_max.z : box_min.z);
      const glm::dvec3 placed = glm::dvec3(matrix * glm::dvec4(at, 1)) - plane.anchor;
      any_kept = glm::dot(equation, glm::dvec4(placed, 1)) >= 0;
    }
    if (!any_kept) return true;
  }
  return false;
}

bool FormSlab(const GLClipPlane& a, const GLClipPlane& b) {
  const glm::dvec3 normal(a.equation[0], a.equation[1], a.equation[2]);
  if (normal == glm::dvec3(0) || glm::dvec3(b.equation[0], b.equation[1], b.equation[2]) != -normal) return false;
  // a keeps normal . x >= normal . anchor_a - d_a, b keeps normal . x <= normal . anchor_b + d_b.
  return glm::dot(normal, a.anchor) - a.equation[3] <= glm::dot(normal, b.anchor) + b.equation[3];
}
