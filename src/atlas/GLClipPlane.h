// atlas/GLClipPlane.h
// One OpenGL user clip plane of a drawing pass: the plane equation, the point it is anchored at
// (the model-view is translated there while the equation is loaded) and the GL plane number it
// occupies (-1 while it is not loaded), and the plain geometry of planes. Loading them into GL is
// the views' (atlasviews/GLClipPlaneDrawing.h). Any thread; a plane being drawn: GL thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct GLClipPlane {
  std::array<double, 4> equation = {0, 0, 1, 0};
  glm::dvec3 anchor{0, 0, 0};
  int32_t number = -1;
};

// True when the planes face each other across a slab that keeps something: opposite normals, and
// the points kept by both form a non-empty band. Pure geometry.
bool FormSlab(const GLClipPlane& a, const GLClipPlane& b);
// True when the box, carried by the affine `matrix` into the space the planes are given in, lies wholly on
// the cut-away side of one of them: nothing inside it survives the cut. Pure geometry.
bool BoxClippedAway(const glm::dvec3& box_min, const glm::dvec3& box_max, const glm::dmat4& matrix,
                    const std::vector<GLClipPlane>& planes);
