// atlasviews/Tube.h
// A straight tube between two points (the scan volume's coordinate axes): its surface as a
// triangle-strip contour and its flat outline (the convex hull of the rings seen from above).
// Both shapes are recorded once into display lists on first draw. GL thread only for drawing.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "atlas/ComplexObject.h"
#include "atlasviews/Contour.h"
#include "gui/GLDisplayList.h"

class Tube : public ComplexObject {
 public:
  Tube(const Rgba& color, const glm::dvec3& start, const glm::dvec3& end, double radius);

  // The flat outline in the tube's colour.
  void Draw() override;
  // The surface, opaque.
  void DrawDefault() override;

  std::shared_ptr<Contour> Surface() const { return surface_; }

 private:
  std::shared_ptr<Contour> surface_;
  GLDisplayList outline_list_;
  GLDisplayList surface_list_;
  glm::dvec3 start_;
  glm::dvec3 end_;
  double radius_;
};
