// atlas/SceneWithVolumes.h
// A scene owner for the volume editors' tests: an empty body area (so the forms see a loaded
// scene) and a current volume set of `frames` small volumes that never reach a graphics card.
#pragma once

#include <memory>

#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "volume/VolumeTexture.h"

class SceneWithVolumes : public Scene {
 public:
  explicit SceneWithVolumes(int frames) {
    bodyArea = new BodyArea;
    auto made = VolumeTexture::Create();
    for (int i = 0; i < frames; ++i) {
      auto volume = std::make_shared<BasicVolumeTexture>();
      volume->dimensions = {2, 2, 2};
      volume->spacing = {1, 1, 1};
      volume->ResizeVoxels();
      made->AddVolume(volume);
    }
    SetPendingVolume(made);
    OnUpdate();  // makes the set current
    set = GetVolumeTexture();
  }

  void DropBodyArea() {
    delete bodyArea;
    bodyArea = nullptr;
  }
  std::shared_ptr<BasicVolumeTexture> Current() { return set->GetCurrentVolume(); }

  std::shared_ptr<VolumeTexture> set;
};
