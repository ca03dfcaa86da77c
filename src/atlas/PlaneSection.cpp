/*
 * Cuts an indexed triangle mesh with a plane and returns one segment for each triangle with
 * corners on both sides. Whole pieces are dropped by their bounding box first; then each remaining
 * triangle's corners are classified and its two crossed edges supply the ends.
 */
#include "atlas/PlaneSection.h"

#include <algorithm>
#include <cstdint>

#include <glm/geometric.hpp>

namespace {

glm::dvec3 PointAt(const float* xyz, uint32_t index) {
  return {xyz[3 * index], xyz[3 * index + 1], xyz[3 * index + 2]};
}

// Whether the box has points on both sides of the plane (or on it).
bool BoxMeetsPlane(const glm::vec3& low, const glm::vec3& high, const glm::dvec4& n) {
  // Each axis adds its own extreme. With normal (1, 0, 0), w = -5 and x from 2 to 8, the range is
  // -3 to 3, so the box is kept.
  const double farthest = n.w + std::max(n.x * low.x, n.x * high.x) +
                          std::max(n.y * low.y, n.y * high.y) + std::max(n.z * low.z, n.z * high.z);
  const double nearest = n.w + std::min(n.x * low.x, n.x * high.x) +
                         std::min(n.y * low.y, n.y * high.y) + std::min(n.z * low.z, n.z * high.z);
  return nearest <= 0 && farthest >= 0;
}

}  // namespace

std::vector<PlaneSegment> PlaneSection(const TrianglePieces& mesh, const float* xyz,
                                       const glm::dvec4& plane) {
  const glm::dvec3 normal(plane);
  const auto distance = [&](uint32_t index) { return glm::dot(normal, PointAt(xyz, index)) + plane.w; };
  // The same point for an edge whichever way a triangle runs along it.
  const auto crossing = [&](uint32_t a, uint32_t b) {
    if (b < a) std::swap(a, b);
    const double da = distance(a), db = distance(b);
    const glm::dvec3 pa = PointAt(xyz, a), pb = PointAt(xyz, b);
    // The two signs differ, so the divisor is not zero: distances -1 and 3 give 0.25, a quarter of
    // the way from a to b.
    return pa + (da / (da - db)) * (pb - pa);
  };
  std::vector<PlaneSegment> section;
  for (const TrianglePiece& piece : mesh.pieces) {
    if (!BoxMeetsPlane(piece.low, piece.high, plane)) continue;
    for (uint32_t i = piece.first; i < piece.first + piece.count; i += 3) {
      const uint32_t* corner = &mesh.indices[i];
      bool positive[3];
      // A corner exactly on the plane counts as positive, so a triangle touching it from the
      // positive side yields no segment.
      for (int k = 0; k < 3; ++k) positive[k] = distance(corner[k]) >= 0;
      if (positive[0] == positive[1] && positive[1] == positive[2]) continue;
      PlaneSegment segment;
      for (int k = 0; k < 3; ++k) {
        const uint32_t a = corner[k], b = corner[(k + 1) % 3];
        const bool pa = positive[k], pb = positive[(k + 1) % 3];
        // Going round a triangle with mixed signs, each test holds once, so both ends get set.
        if (!pa && pb) segment.from = crossing(a, b);
        if (pa && !pb) segment.to = crossing(a, b);
      }
      section.push_back(segment);
    }
  }
  return section;
}
