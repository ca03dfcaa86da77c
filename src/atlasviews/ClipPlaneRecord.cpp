/*
 * Turns a position along one axis of the unit box into a clip plane and its cap, and answers
 * questions about the plane that is enabled. CutCorners gives the square of the cut, and
 * SetCapQuad stores it and derives both orientations from it through PlaneFromPoints. The order of
 * the corners therefore decides which half is kept. The lookups return the first enabled record in
 * index order, while KeptPartOfSegment intersects what every enabled plane keeps.
 */
#include "atlasviews/ClipPlaneRecord.h"

#include <GL/glew.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/CurrentGLContext.h"

ClipPlaneRecord* EnabledClipPlaneRecord(ClipPlaneRecordSet& records) {
  for (ClipPlaneRecord& record : records)
    if (record.enabled) return &record;
  return nullptr;
}

std::optional<glm::dvec4> EnabledClipPlaneEquation(const ClipPlaneRecordSet& records) {
  for (const ClipPlaneRecord& record : records) {
    if (!record.enabled) continue;
    const PlaneEquation& e = record.plane.equation;
    return glm::dvec4(e[0], e[1], e[2], e[3]);
  }
  return std::nullopt;
}

std::optional<std::pair<double, double>> KeptPartOfSegment(const ClipPlaneRecordSet& records,
                                                           const glm::dvec3& extent,
                                                           const glm::dvec3& p,
                                                           const glm::dvec3& q) {
  // The kept interval starts as the whole segment, and each enabled plane can only narrow it.
  double begin = 0, end = 1;
  for (const ClipPlaneRecord& record : records) {
    if (!record.enabled) continue;
    // The plane is loaded in the unit box's space, moved by its anchor.
    const auto side = [&](const glm::dvec3& point) {
      // Model space is centred on the origin, so with extent 2 the points -1 and 1 map to 0 and 1.
      // The extent is a divisor and must not be zero on any axis.
      const glm::dvec3 u = (point + extent / 2.0) / extent - record.plane.anchor;
      const PlaneEquation& e = record.plane.equation;
      return e[0] * u.x + e[1] * u.y + e[2] * u.z + e[3];
    };
    const double at_p = side(p), at_q = side(q);
    if (at_p < 0 && at_q < 0) return std::nullopt;
    if (at_p >= 0 && at_q >= 0) continue;
    // The signs differ here, so the divisor is not zero. With at_p = -0.25 and at_q = 0.75 the
    // crossing is 0.25; p is cut away, so the kept part begins there.
    const double crossing = at_p / (at_p - at_q);
    if (at_p < 0)
      begin = std::max(begin, crossing);
    else
      end = std::min(end, crossing);
  }
  if (begin > end) return std::nullopt;
  return std::make_pair(begin, end);
}

PlaneEquation PlaneFromPoints(const glm::vec3& p, const glm::vec3& q, const glm::vec3& r) {
  const glm::vec3 n = glm::cross(r - q, q - p);
  const float m = glm::length(n);
  // Points on one line give no normal, and dividing by m would give an unusable one.
  if (m <= 1.1920929e-7f) return {0, 0, 0, 1};
  const glm::vec3 unit = n / m;
  return {unit.x, unit.y, unit.z, -glm::dot(unit, r)};
}

CapCorners CutCorners(int32_t axis, int32_t side, float f) {
  const float a = side == 1 ? 1.0f : 0.0f;
  const float b = 1.0f - a;
  switch (axis) {
    case 0: return {glm::vec3(f, b, 1), glm::vec3(f, a, 1), glm::vec3(f, a, 0), glm::vec3(f, b, 0)};
    case 1: return {glm::vec3(b, f, 1), glm::vec3(a, f, 1), glm::vec3(a, f, 0), glm::vec3(b, f, 0)};
    case 2: return {glm::vec3(1, b, f), glm::vec3(1, a, f), glm::vec3(0, a, f), glm::vec3(0, b, f)};
    default: return {};
  }
}

void SetCapQuad(const CapCorners& corners, ClipPlaneRecord& record) {
  record.corners = corners;
  record.plane.equation = PlaneFromPoints(corners[2], corners[1], corners[0]);
  record.opposite = PlaneFromPoints(corners[0], corners[1], corners[2]);
  if (platform::IsGLContextCurrent()) glClearStencil(kCapStencilClear);
}
