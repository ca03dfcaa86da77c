#include "atlas/TriangulateOutline.h"

#include <cmath>

#include "atlas/OutlineTessellator.h"
#include "atlas/SeidelTriangulation.h"

std::vector<Point2f> RemoveNearDuplicates(const std::vector<Point2f>& points) {
  constexpr float kEpsilon = 1.1920929e-07f;
  std::vector<Point2f> kept;
  kept.reserve(points.size());
  for (const Point2f& p : points) {
    bool near = false;
    for (const Point2f& q : kept) {
      const float dx = p.x - q.x, dy = p.y - q.y;
      if (std::fabs(dx) >= kEpsilon || std::fabs(dy) >= kEpsilon) continue;  // cannot be nearer
      if (std::sqrt(dx * dx + dy * dy) < kEpsilon) {
        near = true;
        break;
      }
    }
    if (!near) kept.push_back(p);
  }
  return kept;
}

std::vector<OutlinePrimitive> TriangulateOutline(std::vector<Point2f> points,
                                                 bool draw_while_tessellating) {
  points = RemoveNearDuplicates(points);
  if (points.size() < 4) return {};
  std::vector<OutlinePrimitive> fill = SeidelTriangulate(points);
  if (fill.empty()) fill = TessellateOutline(points, draw_while_tessellating);
  return fill;
}
