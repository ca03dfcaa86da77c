/*
 * Walks once around a random centre, placing one point in each equal sector. Centres lie in 100 to
 * 400 and radii in 20 to 100, so coordinates stay within 0 to 500.
 */
#include "atlasgen/RandomPolygons.h"

#include <cmath>

namespace atlasgen {

std::vector<std::array<float, 2>> RandomSimplePolygon(std::mt19937& random, int32_t point_count) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double cx = 100 + 300 * unit(random), cy = 100 + 300 * unit(random);
  const double sector = 2 * M_PI / point_count;
  std::vector<std::array<float, 2>> points;
  points.reserve(static_cast<size_t>(point_count));
  for (int32_t i = 0; i < point_count; ++i) {
    // The 0.1 margin at both sector edges keeps neighbours at least a fifth of a sector apart, so
    // angles strictly increase: with 4 points, point 1 falls between 99 and 171 degrees.
    const double angle = (i + 0.1 + 0.8 * unit(random)) * sector;
    const double radius = 20 + 80 * unit(random);
    points.push_back({static_cast<float>(cx + radius * std::cos(angle)),
                      static_cast<float>(cy + radius * std::sin(angle))});
  }
  return points;
}

}  // namespace atlasgen
