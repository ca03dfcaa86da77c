#include "volume/ViewAlignedSlices.h"

#include <algorithm>
#include <cmath>

#include <glm/matrix.hpp>

namespace {

// Box edges: two corners and the faces they belong to as a bit mask. Corners 0..3 lie on the low
// z face as (low x, low y), (high x, low y), (high x, high y), (low x, high y); 4..7 the same on
// the high z face.
struct Edge {
  int a, b, faces;
};
constexpr Edge kEdges[12] = {{0, 1, 18}, {1, 2, 24}, {2, 3, 17}, {3, 0, 20}, {4, 5, 34}, {5, 6, 40},
                             {6, 7, 33}, {7, 4, 36}, {1, 5, 10}, {2, 6, 9},  {3, 7, 5},  {0, 4, 6}};

struct Cut {
  int number = -1;  // order of finding; -1: the plane misses the edge
  int faces = 0;
  glm::dvec4 point{0.0};
};

}  // namespace

std::vector<glm::vec4> BuildViewAlignedSlices(const glm::dvec3& max_size, double spacing,
                                              const glm::dmat4& modelview) {
  std::vector<glm::vec4> vertices;
  if (!(spacing > 0)) return vertices;
  const glm::dvec3 low = -0.5 * max_size, high = 1.5 * max_size;
  const glm::dvec4 corners[8] = {{low.x, low.y, low.z, 1},    {high.x, low.y, low.z, 1},
                                 {high.x, high.y, low.z, 1},  {low.x, high.y, low.z, 1},
                                 {low.x, low.y, high.z, 1},   {high.x, low.y, high.z, 1},
                                 {high.x, high.y, high.z, 1}, {low.x, high.y, high.z, 1}};
  glm::dvec4 view[8];
  int nearest = 0, farthest = 0;
  for (int i = 0; i < 8; ++i) {
    view[i] = modelview * corners[i];
    if (std::fabs(view[i].z) < std::fabs(view[nearest].z)) nearest = i;
    if (std::fabs(view[i].z) > std::fabs(view[farthest].z)) farthest = i;
  }
  const glm::dmat4 inverse = glm::inverse(modelview);
  const double range = view[farthest].z - view[nearest].z;
  const double step = range < 0 ? -spacing : spacing;
  const int count = static_cast<int>(std::ceil(std::fabs(range / spacing) + 1));
  vertices.reserve(static_cast<std::size_t>(count) * 6);

  for (int k = 1; k <= count; ++k) {
    const double depth = view[farthest].z - k * step;
    Cut cuts[12];
    int found = 0;
    for (int e = 0; e < 12; ++e) {
      const glm::dvec4& a = view[kEdges[e].a];
      const glm::dvec4& b = view[kEdges[e].b];
      cuts[e].faces = kEdges[e].faces;
      if (a.z == b.z) continue;  // parallel to the plane
      const double t = (depth - a.z) / (b.z - a.z);
      if (t < 0 || t > 1) continue;
      cuts[e].number = found++;
      cuts[e].point = a + (b - a) * t;
    }
    if (found < 3) continue;
    std::sort(cuts, cuts + 12, [](const Cut& x, const Cut& y) { return x.number > y.number; });
    // Order the points around the polygon: each next one shares a face with the one before.
    for (int i = 0; i + 1 < 12 && cuts[i + 1].number >= 0; ++i) {
      for (int j = i + 1; j < 12 && cuts[j].number >= 0; ++j) {
        if ((cuts[j].faces & cuts[i].faces) != 0) {
          std::swap(cuts[i + 1], cuts[j]);
          break;
        }
      }
    }
    int points = 0;
    while (points < 12 && cuts[points].number >= 0) ++points;
    for (int i = 1; i + 1 < points; ++i) {
      for (int v : {0, i, i + 1}) vertices.emplace_back(inverse * cuts[v].point);
    }
  }
  return vertices;
}
