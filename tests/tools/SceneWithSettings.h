// tools/SceneWithSettings.h
// A scene owner with fresh view settings and a camera but no body area (or, when asked, one without
// slices): the ground of the tool forms' headless tests, handed to the forms. Test thread only.
#pragma once

#include <memory>

#include "atlas/BodyArea.h"
#include "atlasviews/Camera.h"
#include "atlas/CurrentDrawSettings.h"
#include "atlasviews/Scene.h"

class SceneWithSettings : public Scene {
 public:
  SceneWithSettings() {
    drawSettings = std::make_shared<CurrentDrawSettings>();
    camera = std::make_shared<::Camera>();
    camera->settings = drawSettings;
  }

  // A new settings record, as opening another body area makes.
  void RenewSettings() {
    drawSettings = std::make_shared<CurrentDrawSettings>();
    camera->settings = drawSettings;
  }
  // Opens a body area without slices (owned by the scene owner).
  BodyArea& OpenAreaWithoutSlices() {
    if (bodyArea == nullptr) bodyArea = new BodyArea;
    return *bodyArea;
  }
  CurrentDrawSettings& Settings() { return *drawSettings; }
  ::Camera& SceneCameraRecord() { return *camera; }
};
