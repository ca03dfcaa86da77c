// volume/RayCastView.h
// What the ray caster needs from the 3D view that shows it: the camera (loaded onto the model-view
// matrix, its position and its light), the render divisor and the clip plane. The scene implements
// it over its camera, view settings and clip-plane records; tests give fixed values. Not owned by
// the ray caster's callers: the ray caster holds it by shared pointer. GL thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct RayCastLight {
  float ambient = 0.6f;
  float diffuse = 0.15f;
  float specular = 1.0f;
  float shininess = 32.0f;
};

class RayCastView {
 public:
  virtual ~RayCastView() = default;

  // Multiplies the camera's view onto the current model-view matrix (the projection is set).
  virtual void ApplyCamera() = 0;
  // Whether rays may be clamped at the near and far planes (off while the camera keeps its own
  // captured matrices).
  virtual bool DepthClamp() const = 0;
  // The camera position in scene coordinates.
  virtual glm::dvec3 CameraPosition() const = 0;
  virtual RayCastLight Light() const = 0;
  // 2 while a mouse button is held (the passes render at half size), else 1.
  virtual int32_t InteractionLevel() const = 0;
  // The enabled clip plane, as the plane equation over the volume's texture coordinates (0..1
  // on each axis; kept where the value is >= 0); none when no plane is enabled.
  virtual std::optional<glm::dvec4> ClipPlane() const = 0;
};
