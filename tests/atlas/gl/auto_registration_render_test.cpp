// "Auto" of the alignment tool registers a shifted copy of the template scan onto the template on
// its worker while the window keeps drawing the scene: once it ends, the copy is drawn under the
// atlas where the template lay, so the atlas structures, measured against the scan in the drawn
// axial view, moved by the shift (within one voxel). The frames before, during and after the run
// are kept as "<Suite>.<Test>.<when>.png" (during: the first frame showing a stage's results).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <glm/vec2.hpp>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "core/BackgroundWork.h"
#include "core/ProgramOptions.h"
#include "gui/GLTaskQueue.h"
#include "gui/ScopedMonoFonts.h"
#include "phantoms/Phantoms.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/RegistrationSettings.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeTexture.h"

namespace auto_registration_render_test {

namespace {

using Clock = std::chrono::steady_clock;
// A bound for a hung run only: the run itself takes seconds.
constexpr auto kPatience = std::chrono::minutes(10);
constexpr auto kFramePeriod = std::chrono::milliseconds(100);
// The folder the test program started in (the base folder moves the working folder away).
const std::string kOutputFolder = TestOutputFolder();

// The template scan of area 5 as the demo data makes it (a smooth sphere with an off-centre blob),
// its content moved by `shift` voxels; it keeps its voxels for the registration.
std::shared_ptr<BasicVolumeTexture> TemplateScan(const std::string& name, const glm::dvec3& shift) {
  phantoms::Placement placement;
  placement.shift[0] = shift.x;
  placement.shift[1] = shift.y;
  placement.shift[2] = shift.z;
  const phantoms::PhantomVolume phantom = phantoms::SmoothSphere(64, 64, 32, placement);
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->name = name;
  volume->dimensions = {phantom.width, phantom.height, phantom.depth};
  // As the demo data makes the template, its spacing from the area's extent (400 x 300 x 240): it
  // lies over the whole atlas.
  volume->spacing = {400.0 / phantom.width, 300.0 / phantom.height, 240.0 / phantom.depth};
  volume->voxels = phantom.voxels;
  volume->range = 1;
  volume->keep_voxels = true;
  return volume;
}

Control* ChildWithCaption(Control& form, const std::string& caption) {
  for (Control* child : form.Children())
    if (child->Text() == caption) return child;
  return nullptr;
}

class AutoRegistrationRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    auto_register_ = TheProgramOptions().AutoRegister;
    TheProgramOptions().AutoRegister = true;  // "--reg"
    ASSERT_TRUE(SetRegistrationThreads(2));
    ObjectStateRegistry::Reset();
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
    ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
    atlasgen::WriteAtlas(base_.Path(), atlasgen::Geometry{}, 40);
    dazo_.LoadBodyArea(5);
    ASSERT_NE(dazo_.CurrentBodyArea(), nullptr);
    ASSERT_TRUE(dazo_.LoadSceneFile(base_.Path() + "/Viewer/Zodu/Dazo5.xml"));
    // The atlas over the whole window (0.8 pixels a unit about its centre), no crosshairs over
    // the scan, on a slice away from the saved scene's models.
    CurrentDrawSettings& settings = *dazo_.Settings();
    settings.Zoom2D = static_cast<float>(kZoom);
    settings.TranslateX2D = settings.TranslateY2D = 0;
    settings.DrawCrosshairs = settings.DrawHoverCrosshairs = false;
    settings.Enabled3D = false;  // the saved scene turns the 3D view on; measure the axial view alone
    dazo_.CurrentBodyArea()->GoToSlice(kSlice);

    set_->AddVolume(fixed_);
    set_->AddVolume(moving_);  // shown; the template is hidden
    dazo_.SetPendingVolume(set_);
    // Made with "--reg" on: only then is "Auto" laid out.
    tool_ = std::make_unique<KeyAlignForm>(nullptr, "KeyAlignForm", 0, 0, 700, 700, true);
    tool_->SetScene(&dazo_);
    tool_->SetRegistrationRun(
        [](VolumeTexture& set, int32_t fixed, int32_t moving) { set.RunRegistration(fixed, moving); });
  }
  void TearDown() override {
    WaitForBackgroundWork();
    GLTaskQueue::Shared().RunAll();
    tool_.reset();
    owned_.reset();
    ObjectStateRegistry::Reset();
    InstallVolumeGraphics(nullptr);
    SetRegistrationThreads(0);
    TheProgramOptions().AutoRegister = auto_register_;
    GLTestFixture::TearDown();
  }

  // One frame of the window: the scene's update and axial view, the GL tasks the worker posted,
  // and the tool's update, which re-enables "Auto" after a run.
  void Frame() {
    dazo_.OnUpdate();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();
      dazo_.OnDraw();
    });
    tool_->OnUpdate();
  }
  void Keep(const std::string& when) const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." + when + ".png");
  }

  // The window pixel of an area point: the view zooms about the area's centre (200, 150).
  static glm::dvec2 Screen(double x, double y) { return {200 + kZoom * (x - 200), 150 + kZoom * (y - 150)}; }
  // The mean place of the pixels of the box around `centre` (half side `half`) that `is` picks.
  std::optional<glm::dvec2> Centroid(const glm::dvec2& centre, int half,
                                     const std::function<bool(ColorRGBA)>& is) const {
    glm::dvec2 sum(0.0);
    int count = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
      for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x)
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && is(PixelAt(x, y))) {
          sum += glm::dvec2(x + 0.5, y + 0.5);
          ++count;
        }
    if (count < 20) return std::nullopt;
    return sum / static_cast<double>(count);
  }
  // The scan's sphere: every channel bright, also under an outline's half-transparent tint (the
  // outlines' colours each lack one channel; the labels lie outside the box).
  std::optional<glm::dvec2> SphereCentroid() const {
    return Centroid(Screen(200, 150), 100, [](ColorRGBA p) { return std::min({p.r, p.g, p.b}) > 90; });
  }
  // A structure's filled outline: the pixels tinted toward its red (orange or yellow, the scene's
  // colours of 5900000 and 5000005), around its outline centre on the current slice.
  std::optional<glm::dvec2> StructureCentroid(int32_t uid) const {
    BodyArea& area = *dazo_.CurrentBodyArea();
    for (const BezierObject* outline : area.CurrentSliceRecord()->Outlines)
      if (outline->Uid == uid)
        return Centroid(Screen(outline->Center[0], outline->Center[1]), 30,
                        [](ColorRGBA p) { return p.r > p.b + 60; });
    return std::nullopt;
  }

  // What a run of "Auto" shows: frames drawn while the worker ran, and how far structure 5900000
  // moved, in voxels of the scan, against the scan's sphere and on the screen.
  struct Run {
    int frames = 0;
    glm::dvec2 structure_against_scan{0.0}, structure_on_screen{0.0};
  };
  // Presses "Auto", draws frames until the tool says the run ended, then shows the registered
  // copy alone and measures.
  Run RunAuto() {
    Run run;
    Frame();
    Keep("before");
    const std::optional<glm::dvec2> sphere_before = SphereCentroid();
    const std::optional<glm::dvec2> structure_before = StructureCentroid(5900000);
    EXPECT_TRUE(sphere_before && structure_before) << "the scan and the structure are drawn";
    if (!sphere_before || !structure_before) return run;
    EXPECT_NEAR((sphere_before->x - Screen(200, 150).x) / kPixelsPerVoxelX, shift_.x, 1)
        << "the copy is drawn shifted";

    Control* start = ChildWithCaption(*tool_, "Auto");
    EXPECT_NE(start, nullptr);
    if (start == nullptr) return run;
    start->Click();
    EXPECT_TRUE(tool_->RegistrationRunning());
    EXPECT_TRUE(start->IsDisabled());
    bool kept_during = false;
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (tool_->RegistrationRunning() && Clock::now() < deadline) {
      Frame();
      ++run.frames;
      // At the pace of a window, not as fast as the driver draws: frames drawn back to back took
      // half the processor time from the worker they wait for.
      std::this_thread::sleep_for(kFramePeriod);
      if (!kept_during && set_->GetVolumes().size() > 2) {
        Keep("during");  // the first stage's results on screen
        kept_during = true;
      }
    }
    [&] { ASSERT_FALSE(tool_->RegistrationRunning()) << "the run did not end"; }();
    if (HasFatalFailure()) return run;
    WaitForBackgroundWork();
    Frame();
    EXPECT_FALSE(start->IsDisabled()) << "Auto is enabled again";

    // The run added its result volumes and shows the last; the registered copy is shown instead.
    EXPECT_GT(set_->GetVolumes().size(), 2u);
    set_->HideVolumes(false);
    set_->ShowVolume(moving_);
    Frame();
    Keep("after");
    const std::optional<glm::dvec2> sphere_after = SphereCentroid();
    const std::optional<glm::dvec2> structure_after = StructureCentroid(5900000);
    EXPECT_TRUE(sphere_after && structure_after);
    if (!sphere_after || !structure_after) return run;
    const glm::dvec2 voxel(kPixelsPerVoxelX, kPixelsPerVoxelY);
    run.structure_on_screen = (*structure_after - *structure_before) / voxel;
    run.structure_against_scan =
        ((*structure_after - *sphere_after) - (*structure_before - *sphere_before)) / voxel;
    return run;
  }

  static constexpr double kZoom = 0.8;
  static constexpr int32_t kSlice = 75;
  // Pixels a voxel of the 64 x 64 scan stretched over the 400 x 300 units of the area.
  static constexpr double kPixelsPerVoxelX = kZoom * 400 / 64, kPixelsPerVoxelY = kZoom * 300 / 64;
  const glm::dvec3 shift_{4, -3, 2};

  bool auto_register_ = false;
  TempFolder base_;
  ScopedBaseFolder in_base_{base_.Path()};
  ScopedMonoFonts fonts_;
  std::unique_ptr<Scene> owned_ = std::make_unique<Scene>();
  Scene& dazo_ = *owned_;
  std::shared_ptr<BasicVolumeTexture> fixed_ = TemplateScan("Template", glm::dvec3(0.0));
  std::shared_ptr<BasicVolumeTexture> moving_ = TemplateScan("Shifted", shift_);
  std::shared_ptr<VolumeTexture> set_ = VolumeTexture::Create();
  std::unique_ptr<KeyAlignForm> tool_;
};

// One run (registration is slow under the sanitizers) shows both halves: the atlas follows the
// copy's matrix, read through the picture (relative to the scan's content it moved by the
// translation the run found, in voxels of the template, and it stays where it was on the
// screen), and that matrix is the copy's shift within one voxel (depth does not show
// in the axial view: the matrix carries it).
TEST_F(AutoRegistrationRender, AutoRunsWhileTheWindowDrawsAndTheAtlasFollowsTheShiftItFinds) {
  const Run run = RunAuto();
  if (HasFatalFailure()) return;
  EXPECT_GT(run.frames, 1) << "the window kept drawing while the worker ran";
  EXPECT_NEAR(run.structure_on_screen.x, 0, 1) << "the atlas stays on the screen";
  EXPECT_NEAR(run.structure_on_screen.y, 0, 1);
  const glm::dmat4 matrix = moving_->GetInverseRegistrationTransform();
  // The matrix moves by millimetres; in voxels of the scan:
  const glm::dvec3 moved = glm::dvec3(matrix[3]) /
                           glm::dvec3(moving_->spacing.x, moving_->spacing.y, moving_->spacing.z);
  EXPECT_NEAR(run.structure_against_scan.x, moved.x, 1) << "picture against matrix, voxels along x";
  EXPECT_NEAR(run.structure_against_scan.y, moved.y, 1) << "picture against matrix, voxels along y";
  EXPECT_NEAR(run.structure_against_scan.x, shift_.x, 1) << "picture against the shift, voxels along x";
  EXPECT_NEAR(run.structure_against_scan.y, shift_.y, 1) << "picture against the shift, voxels along y";
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(moved[axis], shift_[axis], 1) << "axis " << axis;
}

}  // namespace

}  // namespace auto_registration_render_test
