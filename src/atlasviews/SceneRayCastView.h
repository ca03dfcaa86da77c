// atlasviews/SceneRayCastView.h
// The scene's side of the ray caster: the program-wide switch and render divisor the 3D view
// sets, the clip-plane source (the clip-plane tool's records), and the view over CurrentCamera that
// every ray caster of a scene volume set is made with (SceneVolumeRendererFactory, which the shell
// hands to its scene through the scene's actions).
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "volume/RayCastView.h"
#include "volume/VolumeRenderer.h"

// While set, the 3D view draws the current scan volume by ray casting ("Volume" of the "Volume
// Visualization" form).
bool& VolumeRenderingEnabled();
// The views' render divisor: 2 while a mouse button is held in a view, else 1.
int32_t& InteractionLevel();
// The enabled clip plane over the volume's texture coordinates; none while the source is empty or
// it answers none. It starts as the clip-plane tool's enabled record.
using ClipPlaneSource = std::function<std::optional<glm::dvec4>()>;
ClipPlaneSource& SceneClipPlaneSource();

// The 3D view that is ray casting now: its rectangle of the window (GL's y up) and the projection
// it draws with. The ray caster works over the whole window; its camera moves the picture into
// that rectangle. Empty (width 0) outside the 3D view's call.
struct SceneViewFrame {
  int32_t left = 0, bottom = 0, width = 0, height = 0;
  glm::dmat4 projection{1.0};
};
SceneViewFrame& CurrentSceneView();
// The view's projection followed by the move of the whole window's clip space into the view's
// rectangle of a window of that size.
glm::dmat4 WindowProjection(const SceneViewFrame& view, int32_t window_width, int32_t window_height);

// Reads CurrentCamera (and its view settings) at each call: no camera, no view (identity). While
// a 3D view is ray casting, the camera's picture lands in that view's rectangle.
class SceneRayCastView : public RayCastView {
 public:
  void ApplyCamera() override;
  bool DepthClamp() const override;
  glm::dvec3 CameraPosition() const override;
  RayCastLight Light() const override;
  int32_t InteractionLevel() const override;
  std::optional<glm::dvec4> ClipPlane() const override;
};

// Makes a volume set's ray caster with a SceneRayCastView.
VolumeRendererFactory SceneVolumeRendererFactory();
