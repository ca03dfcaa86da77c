// atlas/ConvexHull2D.h
// The convex hull of 2D points (monotone chain): counter-clockwise and closed (first point
// repeated last), collinear points dropped. Sorts the input in place (x, then y). No points give
// an empty hull, one point a hull of that point.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

void ConvexHull2D(std::vector<glm::dvec2>& points, std::vector<glm::dvec2>& hull);
