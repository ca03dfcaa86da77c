#include "atlas/TriangulateOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "atlas/AtlasServices.h"
#include "atlas/SeidelTriangulation.h"

namespace {
constexpr float kEpsilon = 1.1920929e-07f;

// Whether some two points lie closer than the epsilon on both axes, the least any near pair
// needs: the points sorted by x, each compared with those that follow it within the epsilon.
// Non-finite coordinates, which no order sorts, count as a pair.
bool AnyPairWithinEpsilon(const std::vector<Point2f>& points) {
  for (const Point2f& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
  std::vector<uint32_t> order(points.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return points[a].x < points[b].x; });
  for (size_t i = 0; i < order.size(); ++i) {
    const Point2f& p = points[order[i]];
    for (size_t j = i + 1; j < order.size(); ++j) {
      const Point2f& q = points[order[j]];
      if (q.x - p.x >= kEpsilon) break;
      if (std::fabs(q.y - p.y) < kEpsilon) return true;
    }
  }
  return false;
}
}  // namespace

std::vector<Point2f> RemoveNearDuplicates(const std::vector<Point2f>& points) {
  // An outline has rarely any near pair: then every point stays, without comparing each with
  // every earlier one.
  if (!AnyPairWithinEpsilon(points)) return points;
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
  if (fill.empty()) fill = TheAtlasServices().FillCrossingOutline(points, draw_while_tessellating);
  return fill;
}
