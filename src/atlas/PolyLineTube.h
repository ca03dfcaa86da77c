// atlas/PolyLineTube.h
// A closed tube mesh (6 sides, capped ends) around a polyline: the path tube of a line-shaped
// structure. An ordinary ComplexObject once built; any thread may build one.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "atlas/ComplexObject.h"

class PolyLineTube : public ComplexObject {
 public:
  PolyLineTube(const std::vector<glm::dvec3>& points, float radius, const Rgba& color);
};
