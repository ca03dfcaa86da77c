// volume/ViewAlignedSlices.h
// The polygons that slice a proxy box perpendicular to the view, back to front, for 3D texture
// slicing. The box is twice the largest extents, centred on half of them (each axis from -0.5 to
// 1.5 times the extent), so a turned volume stays inside it. No GL; any thread.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// Triangles (three vertices each) in box coordinates; each vertex also serves as the 3D texture
// coordinate. Slices are `spacing` apart in view depth, from the farthest corner towards the
// nearest; each slice is one closed convex polygon, fan-triangulated from its first point.
std::vector<glm::vec4> BuildViewAlignedSlices(const glm::dvec3& max_size, double spacing,
                                              const glm::dmat4& modelview);
