// atlasviews/SceneRayCastView.h
// The scene's side of the ray caster: the frame of the 3D view that is ray casting, and the view
// over the scene's camera, render divisor and clip-plane records that every ray caster of a
// scene volume set is made with (SceneVolumeRendererFactory, which the shell hands to its scene
// through the scene's actions).
// GUI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "volume/RayCastView.h"
#include "volume/VolumeRenderer.h"

class Scene;  // atlasviews/Scene.h

// The 3D view that is ray casting now: its rectangle of the window (GL's y up) and the projection
// it draws with. The ray caster works over the whole window; its camera moves the picture into
// that rectangle. Empty (width 0) outside the 3D view's call.
struct SceneViewFrame {
  int32_t left = 0, bottom = 0, width = 0, height = 0;
  glm::dmat4 projection{1.0};
};
// The view's projection followed by the move of the whole window's clip space into the view's
// rectangle of a window of that size.
glm::dmat4 WindowProjection(const SceneViewFrame& view, int32_t window_width, int32_t window_height);

// Reads the scene's camera (and its view settings) at each call: no camera, no view (identity).
// While a 3D view is ray casting, the camera's picture lands in that view's rectangle. The clip
// plane is the clip-plane tool's enabled record. The scene must outlive the view.
class SceneRayCastView : public RayCastView {
 public:
  explicit SceneRayCastView(const Scene& scene) : scene_(scene) {}
  void ApplyCamera() override;
  bool DepthClamp() const override;
  glm::dvec3 CameraPosition() const override;
  RayCastLight Light() const override;
  int32_t InteractionLevel() const override;
  std::optional<glm::dvec4> ClipPlane() const override;

 private:
  const Scene& scene_;
};

// Makes a volume set's ray caster with a SceneRayCastView of `scene`, which must outlive the
// renderers it makes.
VolumeRendererFactory SceneVolumeRendererFactory(const Scene& scene);
