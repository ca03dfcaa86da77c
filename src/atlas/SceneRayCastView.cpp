/*
 * Links the volume renderer to the scene: the view answers its questions from the current camera
 * and that camera's settings, with a fallback when there is none. The free functions hand out
 * references to program-wide statics, so a caller can assign through them as well as read.
 */
#include "atlas/SceneRayCastView.h"

#include <memory>

#include "atlas/Camera.h"
#include "atlas/ClipPlaneRecord.h"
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

void SceneRayCastView::ApplyCamera() {
  if (const auto& camera = CurrentCamera()) camera->Apply();
}

// Off only while a camera is in free mode; with no camera it is on.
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

// The leading :: picks the free function; without it the method would call itself.
int32_t SceneRayCastView::InteractionLevel() const { return ::InteractionLevel(); }

std::optional<glm::dvec4> SceneRayCastView::ClipPlane() const {
  const ClipPlaneSource& source = SceneClipPlaneSource();
  // An empty source means no clip plane; calling it would throw.
  return source ? source() : std::nullopt;
}

void InstallSceneVolumeRenderer() {
  SetVolumeRendererFactory([](VolumeTexture& set) {
    // shared_from_this needs the volume to be held by a shared pointer already.
    return std::make_shared<VolumeRenderer>(set.shared_from_this(),
                                            std::make_shared<SceneRayCastView>());
  });
}
