/*
 * Links the ray caster to the scene through program-wide values kept in function-local statics and
 * handed out by reference, so one caller's write is seen by the next read. The view class adds no
 * state of its own. A 3D view's frame has to be set before ApplyCamera runs, or the projection is
 * left as the camera's Apply leaves it.
 */
#include "atlasviews/SceneRayCastView.h"

#include <GL/glew.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlasviews/Camera.h"
#include "atlasviews/ClipPlaneRecord.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

bool& VolumeRenderingEnabled() {
  static bool enabled = false;
  return enabled;
}

int32_t& InteractionLevel() {
  static int32_t level = 1;
  return level;
}

ClipPlaneSource& SceneClipPlaneSource() {
  // The clip-plane tool's records: the volume is cut by the plane that cuts the models.
  static ClipPlaneSource source = EnabledClipPlaneEquation;
  return source;
}

SceneViewFrame& CurrentSceneView() {
  static SceneViewFrame view;
  return view;
}

glm::dmat4 WindowProjection(const SceneViewFrame& view, int32_t window_width, int32_t window_height) {
  if (view.width <= 0 || view.height <= 0 || window_width <= 0 || window_height <= 0)
    return view.projection;
  const double w = window_width, h = window_height;
  const glm::dvec3 scale(view.width / w, view.height / h, 1);
  // Scaling shrinks clip space about its centre, and this moves that centre to the rectangle's. In
  // an 800 by 600 window, left 400, bottom 0, width 400, height 600 give scale (0.5, 1) and shift
  // (0.5, 0), so x from -1 to 1 lands on 0 to 1, the right half.
  const glm::dvec3 shift((2.0 * view.left + view.width) / w - 1, (2.0 * view.bottom + view.height) / h - 1, 0);
  return glm::scale(glm::translate(glm::dmat4(1.0), shift), scale) * view.projection;
}

void SceneRayCastView::ApplyCamera() {
  if (const auto& camera = CurrentCamera()) camera->Apply();
  const SceneViewFrame& view = CurrentSceneView();
  if (view.width <= 0) return;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  // Must follow the camera's Apply, since loading replaces the projection matrix.
  glLoadMatrixd(glm::value_ptr(WindowProjection(view, viewport[2], viewport[3])));
  glMatrixMode(GL_MODELVIEW);
}

bool SceneRayCastView::DepthClamp() const {
  const auto& camera = CurrentCamera();
  return !camera || !camera->free_mode;
}

glm::dvec3 SceneRayCastView::CameraPosition() const {
  const auto& camera = CurrentCamera();
  return camera ? camera->position : glm::dvec3(0.0);
}

RayCastLight SceneRayCastView::Light() const {
  const auto& camera = CurrentCamera();
  if (!camera || !camera->settings) return {};
  const CurrentDrawSettings& settings = *camera->settings;
  return {settings.LightAmbience, settings.LightDiffuse, settings.LightSpecular,
          settings.LightShininess};
}

int32_t SceneRayCastView::InteractionLevel() const { return ::InteractionLevel(); }

std::optional<glm::dvec4> SceneRayCastView::ClipPlane() const {
  const ClipPlaneSource& source = SceneClipPlaneSource();
  // Calling an empty std::function throws, so an unset source answers no plane.
  return source ? source() : std::nullopt;
}

VolumeRendererFactory SceneVolumeRendererFactory() {
  return [](VolumeTexture& set) {
    // The set must already be owned by a shared_ptr for shared_from_this to work.
    return std::make_shared<VolumeRenderer>(set.shared_from_this(),
                                            std::make_shared<SceneRayCastView>());
  };
}
