/*
 * Sorts the points, builds the lower chain from left to right, then the upper chain back to the
 * start, dropping each point that does not make a left turn.
 */
#include "atlas/ConvexHull2D.h"

#include <algorithm>

namespace {

// Positive when p lies left of the line from a to b: (0,0), (1,0) and (0,1) give 1. Zero means
// collinear.
double Cross(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

void ConvexHull2D(std::vector<glm::dvec2>& points, std::vector<glm::dvec2>& hull) {
  hull.clear();
  if (points.empty()) return;
  std::sort(points.begin(), points.end(), [](const glm::dvec2& a, const glm::dvec2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  if (points.size() == 1) {
    hull.push_back(points[0]);
    return;
  }
  auto add = [&hull](const glm::dvec2& p, size_t floor) {
    while (hull.size() >= floor + 2 && Cross(hull[hull.size() - 2], hull.back(), p) <= 0)
      hull.pop_back();
    hull.push_back(p);
  };
  for (const glm::dvec2& p : points) add(p, 0);
  // Index of the rightmost point, which ends the lower chain; as the floor it stops the upper pass
  // from popping into that chain.
  const size_t lower = hull.size() - 1;
  for (size_t i = points.size() - 1; i-- > 0;) add(points[i], lower);
}
