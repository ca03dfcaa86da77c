// atlasgen/RandomPolygons.h
// Random simple polygons for the triangulation's tests and benchmark: star-shaped around a random
// centre, one point per angular sector (so the outline never crosses itself), radii varying by a
// factor of five so that most corners are reflex. The same seed gives the same polygons.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace atlasgen {

// Counter-clockwise, with point_count points (at least 3).
std::vector<std::array<float, 2>> RandomSimplePolygon(std::mt19937& random, int32_t point_count);

}  // namespace atlasgen
