// atlas/RenderObject.h
// The root of the scene's drawable objects (structure models, path tubes, axis tubes, segments).
// Held by shared pointers; whoever drops the last reference destroys it. Drawing runs on the GL
// thread only.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "atlas/CurrentDrawSettings.h"

class RenderObject {
 public:
  RenderObject() = default;
  virtual ~RenderObject() = default;
  RenderObject(const RenderObject&) = delete;
  RenderObject& operator=(const RenderObject&) = delete;

  virtual void Draw() = 0;
  // Draws in the object's own colour.
  virtual void DrawDefault() = 0;

  std::vector<glm::dvec2> Outline;  // the flat outline; empty unless a subclass fills it
  Rgba Color = {255, 0, 255, 255};
};
