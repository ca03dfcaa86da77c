// Test helper: a scene owner with a body area that counts slice steps, view settings, and a scan
// volume set (one keyed volume, so the alignment file can be written) in a fresh base folder.
// Test thread.
#pragma once

#include <filesystem>
#include <memory>

#include "atlas/BodyArea.h"
#include "atlas/KeyViewInput.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/AtlasAlignmentFile.h"
#include "atlasviews/Scene.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/VolumeTexture.h"

class CountingArea : public BodyArea {
 public:
  int32_t SliceUp() override { return ++ups; }
  int32_t SliceDown() override { return ++downs; }
  int ups = 0, downs = 0;
};

class KeyScene : public Scene {
 public:
  KeyScene() {
    ObjectStateRegistry::Reset();
    folder.MakeFolder("Viewer/Zodu/SaveFiles");
    area.ScaleX = 300;
    area.ScaleY = 400;
    area.ScaleZ = 800;
    area.Cursor[0] = 150;
    area.Cursor[1] = 200;
    area.Cursor[2] = 400;
    bodyArea = &area;
    drawSettings = std::make_shared<CurrentDrawSettings>();
    area.SetSettings(drawSettings);
    volume->name = "scan";
    volume->cache_key = "KEYSCAN";
    set->AddVolume(volume);
    SetPendingVolume(set);
    OnUpdate();  // the set becomes current
    for (KeyOrientation o :
         {KeyOrientation::kAxial, KeyOrientation::kSagittal, KeyOrientation::kCoronal})
      KeyViewInputOf(o) = KeyViewInput{};
  }
  ~KeyScene() override {
    for (KeyOrientation o :
         {KeyOrientation::kAxial, KeyOrientation::kSagittal, KeyOrientation::kCoronal})
      KeyViewInputOf(o) = KeyViewInput{};
    bodyArea = nullptr;
    ObjectStateRegistry::Reset();
  }
  CurrentDrawSettings& Settings() { return *drawSettings; }
  bool AlignmentFileExists() const {
    return std::filesystem::exists(AtlasAlignmentPath(AtlasAlignmentKey(set)));
  }
  void RemoveAlignmentFile() const {
    std::filesystem::remove(AtlasAlignmentPath(AtlasAlignmentKey(set)));
  }

  TempFolder folder;
  ScopedBaseFolder base{folder.Path()};
  CountingArea area;
  std::shared_ptr<BasicVolumeTexture> volume = std::make_shared<BasicVolumeTexture>();
  std::shared_ptr<VolumeTexture> set = VolumeTexture::Create();
};
