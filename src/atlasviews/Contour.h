// atlasviews/Contour.h
// One OpenGL primitive drawn straight from a vertex list (optionally indexed); it has no mesh.
// GL thread only for drawing.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "atlas/ComplexObject.h"

class Contour : public ComplexObject {
 public:
  explicit Contour(uint32_t mode) : Mode(mode) {}

  void Draw() override { DrawDefault(); }
  void DrawDefault() override;

  std::vector<glm::dvec3> Vertices;
  std::vector<uint32_t> Indices;  // empty: the vertices in order
  const uint32_t Mode;            // GL primitive mode
};
