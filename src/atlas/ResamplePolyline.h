// atlas/ResamplePolyline.h
// Smooths a structure's path before it becomes a tube: a spline through the points (Kochanek for
// 3 or more points, cardinal for 2) sampled at about one point per 2 units of path length. Fewer
// than 2 points give nothing.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

std::vector<glm::dvec3> ResamplePolyline(const std::vector<glm::dvec3>& points);
