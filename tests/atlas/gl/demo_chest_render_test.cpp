// The main 2D view of the demo patient (the chest CT under its atlas, from a copy of the program
// tests' demo data) with its saved scene, read back around structures: the scan alone and the
// atlas alone show the nodule on the same slices, and every structure the scene shows is filled
// on a slice through it. Each frame is kept as "<Suite>.<Test>.<n>.png".
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/Scene.h"
#include "core/FileHelpers.h"
#include "gui/GLTaskQueue.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "gui/ScopedMonoFonts.h"
#include "support/GLTestFixture.h"
#include "support/RecordingSceneActions.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/SeriesSet.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeTexture.h"

namespace demo_chest_render_test {

namespace {

// The demo atlas's structures in UID order from 5,000,000 (the generator's table).
constexpr int32_t kLeftLung = 5000002;
constexpr int32_t kNodule = 5000003;
// Pixels a millimetre: the small organs span a few dozen pixels.
constexpr float kZoom = 4.0f;
const std::string kOutputFolder = TestOutputFolder();

class DemoChestRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    std::filesystem::copy(VEXA_CHEST_DEMO_DATA, base_.Path(),
                          std::filesystem::copy_options::recursive);
    ObjectStateRegistry::Reset();
    dazo_.SetActions(&actions_);
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
    ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
    dazo_.LoadBodyArea(5);
    ASSERT_NE(dazo_.CurrentBodyArea(), nullptr);
    ASSERT_TRUE(dazo_.CurrentBodyArea()->LoadProblem().empty())
        << dazo_.CurrentBodyArea()->LoadProblem();
    ShowSavedScene();
    dazo_.OnUpdate();  // the scan becomes current
    scan_ = dazo_.GetVolumeTexture();
    ASSERT_TRUE(scan_ && !scan_->GetVolumes().empty()) << "the demo CT";
  }
  void TearDown() override {
    scan_.reset();
    owned_.reset();
    ObjectStateRegistry::Reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }

  BodyArea& Area() { return *dazo_.CurrentBodyArea(); }
  // The saved scene's structures and view, the axial view alone and zoomed in.
  void ShowSavedScene() {
    ASSERT_TRUE(dazo_.LoadSceneFile(base_.Path() + "/Viewer/Zodu/Dazo5.xml"));
    dazo_.Settings()->Enabled3D = false;
    dazo_.Settings()->Zoom2D = kZoom;
    for (ObjectState* state : ObjectStateRegistry::States())
      if (state->ShowLeft || state->ShowRight) shown_.emplace(state->Uid, state->Color);
  }
  // Only the given structures of the saved scene shown, both sides, in the scene's colours.
  void ShowOnly(const std::vector<int32_t>& uids) {
    ObjectStateRegistry::HideAll();
    for (int32_t uid : uids) {
      ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
      state->ShowLeft = state->ShowRight = true;
      state->Color = shown_.at(uid);
    }
    ObjectStateRegistry::CountVisibilityChange();
  }
  // The scan under the atlas, or the atlas over nothing.
  void WithScan(bool shown) {
    dazo_.SetPendingVolume(shown ? scan_ : VolumeTexture::Create());
    dazo_.OnUpdate();
  }
  // The window point of slice point (x, y): the axial view's pan, view and rotation matrices.
  glm::dvec2 WindowPoint(double x, double y) {
    const CurrentDrawSettings& settings = *dazo_.Settings();
    const glm::dvec4 at = glm::translate(glm::dmat4(1.0), glm::dvec3(settings.TranslateX2D,
                                                                     settings.TranslateY2D, 0)) *
                          Area().View2D * Area().Rotation2D * glm::dvec4(x, y, 0, 1);
    return {at.x, at.y};
  }
  // Pans the view so that slice point (x, y) lies in the middle of the window.
  void CentreOn(double x, double y) {
    CurrentDrawSettings& settings = *dazo_.Settings();
    dazo_.OnUpdate();
    const glm::dvec2 now = WindowPoint(x, y);
    settings.TranslateX2D += static_cast<float>(kWidth / 2 - now.x);
    settings.TranslateY2D += static_cast<float>(kHeight / 2 - now.y);
    dazo_.OnUpdate();
  }
  void Frame(int32_t slice, ColorRGBA background = {0, 0, 0, 255}) {
    Area().GoToSlice(slice);
    dazo_.OnUpdate();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();  // the models' buffers
      dazo_.OnDraw();
    }, background);
    KeepFrame();
  }
  // The controls alone (key views) at the window's top left, over the background.
  void FrameOf(const std::vector<Control*>& controls, ColorRGBA background = {0, 0, 0, 255}) {
    dazo_.OnUpdate();
    for (Control* control : controls) control->Update();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();
      SetOrtho2D();
      glLoadIdentity();
      for (Control* control : controls) control->Render();
    }, background);
    KeepFrame(".Keys");
  }
  void KeepFrame(const std::string& suffix = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + suffix + ".png");
  }
  // The whole last frame.
  std::vector<ColorRGBA> Pixels() const {
    std::vector<ColorRGBA> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
  }
  // How many pixels of two frames differ.
  static int Differing(const std::vector<ColorRGBA>& a, const std::vector<ColorRGBA>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      count += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
    return count;
  }
  // The box of a structure's models in slice coordinates (millimetres from the area's corner, depth
  // from its first slice).
  static std::pair<glm::dvec3, glm::dvec3> ModelBox(int32_t uid) {
    glm::dvec3 low(1e9), high(-1e9);
    for (const auto& model : ObjectStateRegistry::GetOrCreate(uid)->Models)
      if (const auto* mesh = dynamic_cast<const ComplexObject*>(model.get()))
        low = glm::min(low, mesh->BoundsMin()), high = glm::max(high, mesh->BoundsMax());
    return {low, high};
  }
  // The slice whose middle is nearest the depth.
  int32_t SliceAt(double depth) {
    return Area().SliceStart + static_cast<int32_t>(std::floor(depth / Area().SliceThickness));
  }
  static bool Yellow(const ColorRGBA& c) { return c.r > 90 && c.g > 80 && c.b * 5 < c.r * 3; }
  // How many pixels within `reach` of the window's middle pass `test`.
  template <typename Test>
  int CountNearMiddle(int reach, Test test) const {
    int count = 0;
    for (int y = kHeight / 2 - reach; y <= kHeight / 2 + reach; ++y)
      for (int x = kWidth / 2 - reach; x <= kWidth / 2 + reach; ++x)
        if (test(PixelAt(x, y))) ++count;
    return count;
  }

  TempFolder base_;
  ScopedBaseFolder in_base_{base_.Path()};
  ScopedMonoFonts fonts_;
  RecordingSceneActions actions_;
  std::unique_ptr<Scene> owned_ = std::make_unique<Scene>();
  Scene& dazo_ = *owned_;
  std::shared_ptr<VolumeTexture> scan_;
  std::map<int32_t, Rgba> shown_;  // by the saved scene, in its colours
  int frames_ = 0;
};

// The models were cut to the slab of the slice below the one shown: the nodule's yellow showed on
// slices 86 to 93 while the CT and the outline file hold it on 85 to 92. Now the scan alone and
// the atlas alone show it on the same slices.
TEST_F(DemoChestRender, TheScanAndTheAtlasShowTheNoduleOnTheSameSlices) {
  const auto [low, high] = ModelBox(kNodule);
  ASSERT_LT(low.x, high.x) << "the nodule's model";
  CentreOn((low.x + high.x) / 2, (low.y + high.y) / 2);
  // slice -> the nodule in the CT (its first and last slices are 85 and 92)
  const struct {
    int32_t slice;
    bool inScan;
  } cases[] = {{84, false}, {85, true}, {92, true}, {93, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("slice " + std::to_string(c.slice));
    // The scan alone: soft tissue mid-grey in the lung's black.
    ShowOnly({});
    WithScan(true);
    Frame(c.slice);
    const ColorRGBA centre = PixelAt(kWidth / 2, kHeight / 2);
    const bool in_scan = centre.r > 40;  // measured: 89 and 94 with the nodule, 0 without
    EXPECT_EQ(in_scan, c.inScan) << "the CT's middle pixel " << int(centre.r);
    // The atlas alone, as the saved scene shows it.
    std::vector<int32_t> all;
    for (const auto& [uid, colour] : shown_) all.push_back(uid);
    ShowOnly(all);
    WithScan(false);
    Frame(c.slice);
    const int yellow = CountNearMiddle(24, Yellow);  // measured: 1286 and 757 with it, 0 without
    EXPECT_EQ(yellow > 400, in_scan) << yellow << " yellow pixels about the nodule";
  }
}

// The left lung's model was not closed: its cut got no cap, and the lung showed only its outline
// on every slice. Every structure the saved scene shows is now filled on the slice through the
// middle of its model, drawn alone and fitted to the window: somewhere a 5 x 5 block is all lit,
// where an uncapped cut draws rings a pixel or two wide.
TEST_F(DemoChestRender, EveryShownStructureIsFilledOnASliceThroughIt) {
  WithScan(false);
  ASSERT_EQ(shown_.count(kLeftLung), 1u);
  for (const auto& [uid, colour] : shown_) {
    const auto [low, high] = ModelBox(uid);
    ASSERT_LT(low.x, high.x) << uid << " has a model";
    ShowOnly({uid});
    dazo_.Settings()->Zoom2D =
        static_cast<float>(0.9 * std::min(kWidth / (high.x - low.x), kHeight / (high.y - low.y)));
    CentreOn((low.x + high.x) / 2, (low.y + high.y) / 2);
    const int32_t slice = SliceAt((low.z + high.z) / 2);
    Frame(slice);
    const auto lit = [&](int x, int y) {
      const ColorRGBA c = PixelAt(x, y);
      return std::max({c.r, c.g, c.b}) > 30;
    };
    bool filled = false;
    for (int y = 0; y + 5 <= kHeight && !filled; ++y)
      for (int x = 0; x + 5 <= kWidth && !filled; ++x) {
        filled = true;
        for (int dy = 0; dy < 5 && filled; ++dy)
          for (int dx = 0; dx < 5 && filled; ++dx) filled = lit(x + dx, y + dy);
      }
    const std::vector<BezierObject*>& outlines = ObjectStateRegistry::GetOrCreate(uid)->Outlines;
    EXPECT_TRUE(filled) << (outlines.empty() ? "" : outlines.front()->Name) << " (" << uid
                        << ") on slice " << slice << ", frame " << frames_;
  }
}

// The demo CT as a user's copy of it: its anatomy moved inside the pixels by `columns` and
// `slices` (the planes left behind filled with its air), and its planes `stretch` times as far
// apart as the file says; before it reaches the graphics card.
std::shared_ptr<VolumeTexture> MovedDemoCt(int columns, int slices, double stretch) {
  auto scan = std::make_shared<SeriesSet>();
  if (!scan->Load(BaseFolder() + "/Viewer/Scans/", "5")) return nullptr;
  const glm::ivec3 d(scan->dimensions.x, scan->dimensions.y, scan->dimensions.z);
  const std::vector<float> voxels = scan->voxels;
  const auto at = [&](int x, int y, int z) {
    return static_cast<size_t>(x) + static_cast<size_t>(d.x) * (y + static_cast<size_t>(d.y) * z);
  };
  for (int z = 0; z < d.z; ++z)
    for (int y = 0; y < d.y; ++y)
      for (int x = 0; x < d.x; ++x)
        scan->voxels[at(x, y, z)] =
            x >= columns && z >= slices ? voxels[at(x - columns, y, z - slices)] : voxels[0];
  scan->spacing.z *= stretch;
  auto set = VolumeTexture::Create();
  set->AddVolume(scan);
  return set;
}

// The demo CT's anatomy moved 17 columns (11.9 mm) across and 3 slices (7.5 mm) up, and the atlas
// aligned onto it by that move (TX 11.9, TZ 7.5): the main view stayed the same with TZ 7.5 as
// with TZ 0, for it cut the scan at the atlas slice's share of the depth without the alignment,
// while the tool's axial view applied TZ, 3 slices apart. Now each view cuts the scan through the
// middle of the atlas's slice where the alignment puts it: on the atlas nodule's own slices
// (85 to 92) both show the moved CT's nodule under the atlas nodule, and neither shows it beside
// them; so too on a CT whose planes lie 1.1 times as far apart, under an atlas stretched 1.1 times
// along the depth. The frames are kept: main view and axial key view, slice by slice.
TEST_F(DemoChestRender, EveryViewCutsTheScanWhereTheAlignmentPutsTheAtlasSlice) {
  const auto [low, high] = ModelBox(kNodule);
  ASSERT_LT(low.x, high.x) << "the nodule's model";
  const glm::dvec2 nodule((low.x + high.x) / 2, (low.y + high.y) / 2);
  ShowOnly({});
  KeyControlAxial key(nullptr, "KeyAxial", 0, 0, 200, 200);
  key.SetScene(&dazo_);
  // The middle pixel of the axial key view, zoomed in and panned onto scene point (x, y), on the
  // slice.
  const auto key_middle = [&](int32_t slice, double x, double y) {
    Area().GoToSlice(slice);
    dazo_.OnUpdate();
    Area().KeyZoom = 8;
    Area().KeyPan[0] = Area().ScaleX / 2 - x;
    Area().KeyPan[1] = Area().ScaleY / 2 - y;
    key.Update();
    RenderFrame([&] { key.Render(); });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + ".KeyAxial.png");
    return PixelAt(100, 100);
  };
  const struct {
    const char* scan;
    int columns, slices;
    double stretch;
    glm::dvec3 translate, scale;
    bool lastSlicePastScan;
  } cases[] = {{"moved 17 columns and 3 slices", 17, 3, 1.0, {11.9, 0, 7.5}, {1, 1, 1}, true},
               {"planes 1.1 times as far apart", 0, 0, 1.1, {0, 0, 0}, {1, 1, 1.1}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    const std::shared_ptr<VolumeTexture> moved = MovedDemoCt(c.columns, c.slices, c.stretch);
    ASSERT_TRUE(moved) << "the demo CT";
    dazo_.SetPendingVolume(moved);
    dazo_.OnUpdate();
    std::copy(&c.translate.x, &c.translate.x + 3, Area().AlignTranslate);
    std::copy(&c.scale.x, &c.scale.x + 3, Area().AlignScale);
    // Where the alignment puts the atlas nodule's middle.
    const glm::dvec2 placed = nodule + glm::dvec2(c.translate.x, c.translate.y);
    CentreOn(placed.x, placed.y);
    // slice -> the nodule in the CT under the atlas's (on 85 to 92)
    for (const auto& [slice, in_scan] :
         std::vector<std::pair<int32_t, bool>>{{84, false}, {85, true}, {92, true}, {93, false}}) {
      SCOPED_TRACE("slice " + std::to_string(slice));
      Frame(slice);
      const ColorRGBA main = PixelAt(kWidth / 2, kHeight / 2);
      EXPECT_EQ(main.r > 40, in_scan) << "the main view's middle pixel " << int(main.r);
      const ColorRGBA axial_key = key_middle(slice, placed.x, placed.y);
      EXPECT_EQ(axial_key.r > 40, in_scan) << "the axial key view's middle " << int(axial_key.r);
    }

    // The atlas's last slice lies past the scan's end: the views showed a grey field there, the
    // texture's border read as water (0 HU). Where the scan has no plane nothing of it is drawn:
    // over a green background the main view and the axial key view are what they are without a
    // scan. On the scan's last plane they still show it.
    const double scan_end = Area().ScaleZ + (moved->GetSize().z - Area().ScaleZ) / 2;
    const int32_t last = Area().SliceEnd;
    ASSERT_EQ(Area().SliceDepth(last) > scan_end, c.lastSlicePastScan) << "the atlas's last slice";
    if (!c.lastSlicePastScan) continue;
    int32_t last_in_scan = last;
    while (Area().SliceDepth(last_in_scan) > scan_end) --last_in_scan;
    const ColorRGBA green{0, 160, 0, 255};
    const auto main_and_key = [&](int32_t slice) {
      Frame(slice, green);
      std::vector<ColorRGBA> pixels = Pixels();
      key_middle(slice, placed.x, placed.y);
      const std::vector<ColorRGBA> key_pixels = Pixels();
      pixels.insert(pixels.end(), key_pixels.begin(), key_pixels.end());
      return pixels;
    };
    const std::vector<ColorRGBA> past_end = main_and_key(last);
    const std::vector<ColorRGBA> last_plane = main_and_key(last_in_scan);
    dazo_.SetPendingVolume(VolumeTexture::Create());
    dazo_.OnUpdate();
    std::copy(&c.translate.x, &c.translate.x + 3, Area().AlignTranslate);
    std::copy(&c.scale.x, &c.scale.x + 3, Area().AlignScale);
    EXPECT_EQ(Differing(main_and_key(last), past_end), 0)
        << "slice " << last << " past the scan's end shows pixels of it";
    EXPECT_GT(Differing(main_and_key(last_in_scan), last_plane), kWidth * kHeight / 2)
        << "slice " << last_in_scan << " on the scan's last planes shows it";
  }

  // Unaligned in depth, the moved CT's nodule is not yet on slice 85 in the main view.
  const std::shared_ptr<VolumeTexture> moved = MovedDemoCt(17, 3, 1.0);
  ASSERT_TRUE(moved);
  dazo_.SetPendingVolume(moved);
  dazo_.OnUpdate();
  for (const auto& [tz, in_scan] : std::vector<std::pair<double, bool>>{{0, false}, {7.5, true}}) {
    SCOPED_TRACE("TZ " + std::to_string(tz));
    Area().AlignTranslate[0] = 11.9;
    Area().AlignTranslate[2] = tz;
    Area().AlignScale[2] = 1;
    CentreOn(nodule.x + 11.9, nodule.y);
    Frame(85);
    EXPECT_EQ(PixelAt(kWidth / 2, kHeight / 2).r > 40, in_scan);
  }
}

// A cut lung let a quarter of the scan through, not the half the cut's alpha states: the cut took
// the colour's own alpha (128, the 3D view's see-through) times the view's opacity, and each of
// the slab's two caps and its walls seen edge-on laid that over the scan again. Each pixel of a
// cut is now coloured once in the colour without its alpha: the share of the lung's colour over
// the scan alone is the stated alpha in the main view (the 2D fade, 0.5) and in the sagittal and
// coronal key views (the GUI opacity halved, quartered while aligning).
TEST_F(DemoChestRender, TheCutsLieOverTheScanAtTheirStatedAlpha) {
  constexpr int32_t kRightLung = 5000001;
  const auto [low, high] = ModelBox(kRightLung);
  ASSERT_LT(low.x, high.x) << "the right lung's model";
  const glm::dvec3 middle = (low + high) / 2.0;
  const Rgba lung = shown_.at(kRightLung);
  // The share of the lung's colour in `with` over `without` (the scan alone), from the channel
  // that tells them apart most; every channel must agree with it.
  const auto measured_alpha = [&](const ColorRGBA& without, const ColorRGBA& with) {
    const int over[3] = {without.r, without.g, without.b}, now[3] = {with.r, with.g, with.b};
    int widest = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(lung[i] - over[i]) > std::abs(lung[widest] - over[widest])) widest = i;
    const double alpha = double(now[widest] - over[widest]) / (lung[widest] - over[widest]);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(now[i], over[i] + alpha * (lung[i] - over[i]), 3) << "channel " << i;
    return alpha;
  };
  dazo_.Settings()->DrawCrosshairs = dazo_.Settings()->DrawHoverCrosshairs = false;
  Area().Cursor[0] = middle.x;
  Area().Cursor[1] = middle.y;

  CentreOn(middle.x, middle.y);
  const int32_t slice = SliceAt(middle.z);
  ShowOnly({});
  Frame(slice);
  const ColorRGBA scan_alone = PixelAt(kWidth / 2, kHeight / 2);
  ShowOnly({kRightLung});
  Frame(slice);
  EXPECT_NEAR(measured_alpha(scan_alone, PixelAt(kWidth / 2, kHeight / 2)),
              dazo_.Settings()->Opacity2DBezierLeft, 0.02)
      << "the main view, frame " << frames_;

  // Both key views zoomed onto the lung's middle: the sagittal one at the left, the coronal one
  // beside it.
  KeyControlSagittal sagittal(nullptr, "KeySagittal", 0, 0, 160, 160);
  KeyControlCoronal coronal(nullptr, "KeyCoronal", 0, 160, 160, 160);
  sagittal.SetScene(&dazo_);
  coronal.SetScene(&dazo_);
  Area().KeyZoom = 4;
  Area().KeyPan[0] = Area().ScaleX / 2 - middle.x;
  Area().KeyPan[1] = Area().ScaleY / 2 - middle.y;
  Area().KeyPan[2] = middle.z - Area().ScaleZ / 2;
  for (const bool aligning : {false, true}) {
    SCOPED_TRACE(aligning ? "aligning" : "not aligning");
    dazo_.Settings()->AlignMode = aligning;
    ShowOnly({});
    FrameOf({&sagittal, &coronal});
    const ColorRGBA sagittal_scan = PixelAt(80, 80), coronal_scan = PixelAt(240, 80);
    ShowOnly({kRightLung});
    FrameOf({&sagittal, &coronal});
    const double stated = (Toolkit().Window.GuiAlpha / (aligning ? 4 : 2)) / 255.0;
    EXPECT_NEAR(measured_alpha(sagittal_scan, PixelAt(80, 80)), stated, 0.02)
        << "the sagittal key view, frame " << frames_;
    EXPECT_NEAR(measured_alpha(coronal_scan, PixelAt(240, 80)), stated, 0.02)
        << "the coronal key view, frame " << frames_;
  }
  dazo_.Settings()->AlignMode = false;
}

// The nodule could not be seen in the 3D view through the see-through right lung around it: the
// lung, drawn first, wrote its depth, and the nodule inside it failed the depth test. The
// see-through models are drawn without writing depth, farthest first: the nodule tints the 3D
// view through the lung.
TEST_F(DemoChestRender, TheNoduleShowsThroughTheSeeThroughLungInTheThreeDView) {
  constexpr int32_t kRightLung = 5000001;
  CurrentDrawSettings& settings = *dazo_.Settings();
  settings.Enabled2D = false;
  settings.Enabled3D = true;
  WithScan(false);
  ShowOnly({kRightLung});
  Frame(89);
  std::vector<ColorRGBA> lung_alone;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) lung_alone.push_back(PixelAt(x, y));
  ShowOnly({kNodule});
  Frame(89);
  int nodule_alone = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) nodule_alone += Yellow(PixelAt(x, y));
  ASSERT_GT(nodule_alone, 20) << "the nodule's model on its own";

  ShowOnly({kRightLung, kNodule});
  Frame(89);
  // Where the nodule lies, the picture differs from the lung's alone, and towards the nodule's
  // yellow: redder against the blue.
  int tinted = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const ColorRGBA now = PixelAt(x, y), before = lung_alone[static_cast<size_t>(y) * kWidth + x];
      tinted += (now.r - now.b) - (before.r - before.b) > 40;
    }
  EXPECT_GT(tinted, nodule_alone / 2)
      << "the nodule's tint through the lung (" << nodule_alone << " yellow pixels alone)";
}

}  // namespace

}  // namespace demo_chest_render_test
