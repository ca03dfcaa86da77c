/*
 * Tests boxes and pairs of planes against the half-space each plane keeps, relative to its anchor.
 */
#include "atlas/GLClipPlane.h"

#include <glm/geometric.hpp>

bool BoxClippedAway(const glm::dvec3& box_min, const glm::dvec3& box_max, const glm::dmat4& matrix,
                    const std::vector<GLClipPlane>& planes) {
  for (const GLClipPlane& plane : planes) {
    const glm::dvec4 equation(plane.equation[0], plane.equation[1], plane.equation[2], plane.equation[3]);
    bool any_kept = false;
    for (int corner = 0; corner < 8 && !any_kept; ++corner) {
      // The bits of corner pick max or min per axis: 5 (binary 101) is max x, min y, max z.
      const glm::dvec3 at((corner & 1) ? box_max.x : box_min.x, (corner & 2) ? box_max.y : box_min.y,
                          (corner & 4) ? box_max.z : box_min.z);
      const glm::dvec3 placed = glm::dvec3(matrix * glm::dvec4(at, 1)) - plane.anchor;
      any_kept = glm::dot(equation, glm::dvec4(placed, 1)) >= 0;
    }
    // One plane must reject all eight corners; a box removed only by several planes together
    // returns false.
    if (!any_kept) return true;
  }
  return false;
}

bool FormSlab(const GLClipPlane& a, const GLClipPlane& b) {
  const glm::dvec3 normal(a.equation[0], a.equation[1], a.equation[2]);
  // The comparison is exact, so opposite normals of different length do not match.
  if (normal == glm::dvec3(0) || glm::dvec3(b.equation[0], b.equation[1], b.equation[2]) != -normal) return false;
  // a keeps normal . x >= normal . anchor_a - d_a, b keeps normal . x <= normal . anchor_b + d_b.
  return glm::dot(normal, a.anchor) - a.equation[3] <= glm::dot(normal, b.anchor) + b.equation[3];
}
