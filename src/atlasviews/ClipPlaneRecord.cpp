#include "atlasviews/ClipPlaneRecord.h"

#include <GL/glew.h>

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

PlaneEquation PlaneFromPoints(const glm::vec3& p, const glm::vec3& q, const glm::vec3& r) {
  const glm::vec3 n = glm::cross(r - q, q - p);
  const float m = glm::length(n);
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
