// tools/gl/AreaFiveScene.h
// The ground of the clinical tools' GL tests that need a scene: the generated atlas written into
// a fresh base folder, a scene owner with body area 5 open and its saved scene (three coloured box
// models, the 3D view on) loaded, the model shaders compiled, and the test fonts. Frame() draws
// one frame of the scene and of the given forms as the document's draw pass does (the scene
// first) and keeps it as "<Suite>.<Test>.<n>.png" in the folder the test program started in;
// DrawFrame() draws without keeping and can run a screenshot on the finished back buffer. GUI
// thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasgen/AtlasWriter.h"
#include "gui/Control.h"
#include "gui/GLTaskQueue.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/RecordingSceneActions.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ShaderManager.h"

// The folder the test program started in (the base folder moves the working folder away); read
// before any test runs.
inline const std::string kToolsTestOutputFolder = TestOutputFolder();

class AreaFiveScene : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    ObjectStateRegistry::Reset();
    dazo_->SetActions(&actions_);
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
    ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
    atlasgen::WriteAtlas(base_.Path(), atlasgen::Geometry{}, 40);
    dazo_->LoadBodyArea(5);
    ASSERT_NE(dazo_->CurrentBodyArea(), nullptr);
    ASSERT_TRUE(dazo_->LoadSceneFile(base_.Path() + "/Viewer/Zodu/Dazo5.xml"));
  }
  void TearDown() override {
    dazo_.reset();  // its outlines leave their states before the states go
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    ObjectStateRegistry::Reset();
    InstallVolumeGraphics(nullptr);
    TheShaderList().reset();
    GLTestFixture::TearDown();
  }

  CurrentDrawSettings& Settings() { return *dazo_->Settings(); }
  BodyArea& Area() { return *dazo_->CurrentBodyArea(); }

  // The scene, then the forms (updated first, as the update pass does while they are shown); kept.
  void Frame(const std::vector<Control*>& forms = {}) {
    DrawFrame(forms);
    KeepFrame();
  }
  // The same, not kept, with `beforeSwap` on the finished back buffer.
  void DrawFrame(const std::vector<Control*>& forms,
                 const std::function<void()>& beforeSwap = nullptr) {
    dazo_->OnUpdate();
    for (Control* form : forms) form->Update();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();  // the models' buffers
      dazo_->OnDraw();
      for (Control* form : forms) form->Render();
      if (beforeSwap) beforeSwap();
    });
  }
  void KeepFrame() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(OutputFolder() + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + ".png");
  }
  static const std::string& OutputFolder() { return kToolsTestOutputFolder; }
  // The pixels of the rectangle [x0, x1) x [y0, y1) where the channel (0 red, 1 green, 2 blue: the
  // saved models' colours) stands out.
  int CountModelPixels(int channel, int x0 = 0, int y0 = 0, int x1 = kWidth,
                       int y1 = kHeight) const {
    int found = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        const int c[3] = {p.r, p.g, p.b};
        found += c[channel] > 100 && c[channel] > c[(channel + 1) % 3] + 60 &&
                 c[channel] > c[(channel + 2) % 3] + 60;
      }
    return found;
  }

  TempFolder base_;
  ScopedBaseFolder inBase_{base_.Path()};
  ScopedMonoFonts fonts_;
  RecordingSceneActions actions_;
  std::unique_ptr<Scene> dazo_ = std::make_unique<Scene>();
  int frames_ = 0;
};
