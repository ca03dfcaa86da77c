// The main 2D view of the generated area 5 with its saved scene over a flat grey scan, read back
// at the projected centres of structures: shown ones in their colour, hidden ones showing the
// scan, a Shift+click on the left half hiding that side from the next frame on, the orientation
// labels trading places with the settings. Each frame is kept as "<Suite>.<Test>.<n>.png".
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "atlasviews/BodyArea3DView.h"
#include "atlasviews/BodyAreaSliceViews.h"
#include "atlasviews/ClipPlaneRecord.h"
#include "atlasviews/DisplacementForm.h"
#include "atlasviews/GLClipPlaneDrawing.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/SliceDrawing.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/GLTaskQueue.h"
#include "gui/MouseEventArgs.h"
#include "gui/PictureToggleButton.h"
#include "gui/Projection.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "phantoms/Phantoms.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "support/GLTestFixture.h"
#include "support/RecordingSceneActions.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/Shader.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace slice_view_render_test {

namespace {

constexpr float kScanGrey = 0.5f;
// The folder the test program started in (the base folder moves the working folder away).
const std::string kOutputFolder = TestOutputFolder();

// A scan as large as the atlas (400 x 300 x 240 units) from a 40 x 30 x 24 phantom.
std::shared_ptr<VolumeTexture> ScanOf(const phantoms::PhantomVolume& phantom) {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {phantom.width, phantom.height, phantom.depth};
  volume->spacing = {10, 10, 10};
  volume->voxels = phantom.voxels;
  volume->range = 1;
  auto set = VolumeTexture::Create();
  set->AddVolume(volume);
  return set;
}

// The scan: a flat grey volume.
std::shared_ptr<VolumeTexture> GreyScan() { return ScanOf(phantoms::Constant(40, 30, 24, kScanGrey)); }

// Air beside tissue: value 0 in the left quarter (atlas x below 100), grey elsewhere.
std::shared_ptr<VolumeTexture> ScanWithAir() {
  phantoms::PhantomVolume scan = phantoms::Constant(40, 30, 24, kScanGrey);
  for (size_t i = 0; i < scan.voxels.size(); ++i)
    if (static_cast<int32_t>(i % static_cast<size_t>(scan.width)) < 10) scan.voxels[i] = 0;
  return ScanOf(scan);
}

class SliceViewRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    ObjectStateRegistry::Reset();
    dazo_.SetActions(&actions_);
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
    ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
    atlasgen::WriteAtlas(base_.Path(), atlasgen::Geometry{}, 40);
    dazo_.LoadBodyArea(5);
    ASSERT_NE(dazo_.CurrentBodyArea(), nullptr);
    ASSERT_TRUE(dazo_.LoadSceneFile(base_.Path() + "/Viewer/Zodu/Dazo5.xml"));
    dazo_.SetPendingVolume(GreyScan());
    // The axial view alone (the saved scene also turns the 3D view on); the atlas fills the
    // window: 0.8 pixels a unit, unpanned.
    CurrentDrawSettings& settings = *dazo_.Settings();
    settings.Enabled3D = false;
    settings.Zoom2D = 0.8f;
    settings.TranslateX2D = settings.TranslateY2D = 0;
  }
  void TearDown() override {
    owned_.reset();  // its outlines leave their states before the states go
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    ObjectStateRegistry::Reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }

  // The scene's views, then the given controls (key views) over them.
  void Frame(const std::vector<Control*>& over = {}, ColorRGBA background = {0, 0, 0, 255}) {
    dazo_.OnUpdate();
    for (Control* control : over) control->Update();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();  // the models' buffers
      dazo_.OnDraw();
      SetOrtho2D();
      glLoadIdentity();
      for (Control* control : over) control->Render();
    }, background);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kOutputFolder + "/" + std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(++frames_) + ".png");
  }
  // The window point of a slice point: the view zooms about the atlas's centre (200, 150).
  std::pair<int, int> Screen(double x, double y) const {
    const double zoom = dazo_.Settings()->Zoom2D;
    return {static_cast<int>(200 + zoom * (x - 200)), static_cast<int>(150 + zoom * (y - 150))};
  }
  // The window point of an outline's centre on the current slice.
  std::pair<int, int> Centre(int32_t uid) const {
    BodyArea& area = *dazo_.CurrentBodyArea();
    for (const BezierObject* outline : area.CurrentSliceRecord()->Outlines)
      if (outline->Uid == uid) return Screen(outline->Center[0], outline->Center[1]);
    ADD_FAILURE() << "no outline of " << uid << " on the slice";
    return {0, 0};
  }
  // The whole last frame.
  std::vector<ColorRGBA> Pixels() const {
    std::vector<ColorRGBA> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
  }
  // A body point's pixel in a key view 160 pixels square at the top (its drawing: centred,
  // panned, the depth growing upward).
  std::pair<int, int> KeyPixel(const KeyControlBase& view, int left, double across, double extent,
                               double pan, double depth) const {
    const BodyArea& area = *dazo_.CurrentBodyArea();
    const double s = view.ViewScale();
    return {static_cast<int>(left + 80 + s * (across - extent / 2 + pan)),
            static_cast<int>(80 - s * (depth - area.ScaleZ / 2 - area.KeyPan[2]))};
  }
  // Slice 60 and the cursor through the middle of 5000013 (x 285.7, y 150); the cursor's depth.
  double CursorThroughTheBox() {
    BodyArea& area = *dazo_.CurrentBodyArea();
    area.GoToSlice(60);
    area.Cursor[0] = 400 * (0.2 + 0.6 * 6 / 7.0);
    area.Cursor[1] = 150;
    return area.Cursor[2];
  }
  // The sagittal and coronal key views of the scene side by side, covering the axial view.
  struct SagittalAndCoronal {
    explicit SagittalAndCoronal(Scene& dazo) {
      sagittal.SetScene(&dazo);
      coronal.SetScene(&dazo);
    }
    KeyControlSagittal sagittal{nullptr, "KeySagittal", 0, 0, 160, 160};
    KeyControlCoronal coronal{nullptr, "KeyCoronal", 0, 160, 160, 160};
  };
  bool Green(std::pair<int, int> at) const {
    const ColorRGBA c = PixelAt(at.first, at.second);
    return c.g > c.r + 40 && c.g > c.b + 40;
  }
  // The scan's grey under an outline of the given colour. With shaders the outline's own alpha is
  // whole (255) and only the 2D opacity of its side (0.5) blends it.
  static ColorRGBA Blend(const Rgba& color) {
    const float a = 1.0f * 0.5f;
    const auto mix = [&](uint8_t c) { return static_cast<uint8_t>(c * a + 255 * kScanGrey * (1 - a) + 0.5f); };
    return {mix(color[0]), mix(color[1]), mix(color[2]), 255};
  }

  TempFolder base_;
  ScopedBaseFolder in_base_{base_.Path()};
  ScopedMonoFonts fonts_;
  RecordingSceneActions actions_;
  std::unique_ptr<Scene> owned_ = std::make_unique<Scene>();
  Scene& dazo_ = *owned_;
  int frames_ = 0;
};

const ColorRGBA kGrey{128, 128, 128, 255};

// The outlines took the 3D opacity (0.75) as their alpha even with shaders, which blend by the
// 2D opacities themselves: they showed fainter than set. With shaders the alpha is now 255.
TEST_F(SliceViewRender, ShownStructuresTakeTheirColoursAndHiddenOnesShowTheScan) {
  ASSERT_TRUE(ShadersEnabled());
  Frame();
  EXPECT_EQ(dazo_.Views().outlineAlpha, 255);
  const auto [x900, y900] = Centre(5900000);
  EXPECT_TRUE(PixelIs(x900, y900, Blend({255, 140, 0, 255}), 6)) << "the square across the midline";
  const auto [x1005, y1005] = Centre(5000005);
  EXPECT_TRUE(PixelIs(x1005, y1005, Blend({255, 220, 0, 255}), 6)) << "a round structure, shown";
  const auto [x1001, y1001] = Centre(5000001);
  EXPECT_TRUE(PixelIs(x1001, y1001, kGrey, 6)) << "a hidden structure: the scan";
  const auto [x, y] = Screen(10, 200);
  EXPECT_TRUE(PixelIs(x, y, kGrey, 6)) << "the scan fills the slice";
  EXPECT_TRUE(PixelIs(20, 20, {0, 0, 0, 255})) << "and nothing beyond it";
}

// Over a green background the air of the scan (its darkest values) showed exactly the
// background's green: the slice let the values its transfer function makes transparent through.
// The slice is opaque: air stays black, and the background shows only beside the scan.
TEST_F(SliceViewRender, TheScanSliceIsOpaqueOverAColouredBackground) {
  dazo_.SetPendingVolume(ScanWithAir());
  const ColorRGBA green{0, 160, 0, 255};
  Frame({}, green);
  const auto [x, y] = Screen(10, 200);
  EXPECT_TRUE(PixelIs(x, y, {0, 0, 0, 255}, 6)) << "air in the scan";
  const auto [gx, gy] = Screen(150, 200);
  EXPECT_TRUE(PixelIs(gx, gy, kGrey, 6)) << "tissue in the scan";
  EXPECT_TRUE(PixelIs(20, 20, green)) << "beside the scan";
}

TEST_F(SliceViewRender, TheModelsAreCutToTheSliceInTheirColours) {
  Frame();
  // The boxes of 5000003, 5000013 and 5000023 lie at y 150, around slice 60, 24 units wide.
  const ObjectState* box = ObjectStateRegistry::GetOrCreate(5000013);
  ASSERT_FALSE(box->Models.empty());
  const auto [x, y] = Screen(400 * (0.2 + 0.6 * 6 / 7.0), 150);
  const ColorRGBA pixel = PixelAt(x, y);
  EXPECT_GT(pixel.g, pixel.r + 60) << "5000013 is green";
  EXPECT_GT(pixel.g, pixel.b + 60);

  // Far from the slab the models are cut away: the scan alone.
  dazo_.CurrentBodyArea()->GoToSlice(10);
  Frame();
  EXPECT_TRUE(PixelIs(x, y, kGrey, 6));
}

// The structures of area 5 have models, which empty their outlines: the sagittal and coronal key
// views showed no structure at all. They now draw the models cut at their x or y.
TEST_F(SliceViewRender, TheSagittalAndCoronalKeyViewsShowTheModelsCutThroughThem) {
  const ObjectState* box = ObjectStateRegistry::GetOrCreate(5000013);
  ASSERT_FALSE(box->Models.empty());
  ASSERT_TRUE(box->ShowLeft || box->ShowRight);
  BodyArea& area = *dazo_.CurrentBodyArea();
  const double depth = CursorThroughTheBox();
  SagittalAndCoronal views(dazo_);
  auto& [sagittal, coronal] = views;
  Frame({&sagittal, &coronal});
  const auto [sx, sy] = KeyPixel(sagittal, 0, area.Cursor[1], area.ScaleY, area.KeyPan[1], depth);
  EXPECT_TRUE(Green({sx, sy})) << "5000013 is green, at " << sx << ", " << sy;
  const auto [cx, cy] = KeyPixel(coronal, 160, area.Cursor[0], area.ScaleX, area.KeyPan[0], depth);
  EXPECT_TRUE(Green({cx, cy})) << "5000013 is green, at " << cx << ", " << cy;

  // A cut beside every model leaves the box out of the sagittal view.
  area.Cursor[0] = 2;
  Frame({&sagittal, &coronal});
  EXPECT_FALSE(Green({sx, sy}));
}

// The sagittal and coronal key views drew a ticked structure's model cut opaque: a lung was one
// flat colour hiding the scan beneath it, where aligning needs the anatomy seen through the atlas.
// Now the models' cuts lie over the scan as the outlines' cuts do: at half the GUI opacity, a
// quarter while aligning. 5000013's green over the scan's grey (128) in the middle of its cut.
// The cut took its colour's alpha (the 3D view's see-through) on top of that, and each of the
// slab's two caps laid it over the scan again: the two came out near the stated alpha together. A
// cut now lays its colour, without its alpha, over the scan once, at the stated alpha.
TEST_F(SliceViewRender, TheSagittalAndCoronalKeyViewsShowTheModelsCutSeeThrough) {
  BodyArea& area = *dazo_.CurrentBodyArea();
  const Rgba green = ObjectStateRegistry::GetOrCreate(5000013)->Color;
  const double depth = CursorThroughTheBox();
  SagittalAndCoronal views(dazo_);
  auto& [sagittal, coronal] = views;
  for (const bool aligning : {false, true}) {
    SCOPED_TRACE(aligning ? "aligning" : "not aligning");
    dazo_.Settings()->AlignMode = aligning;
    Frame({&sagittal, &coronal});
    const float alpha = (Toolkit().Window.GuiAlpha / (aligning ? 4 : 2)) / 255.0f;
    const auto over_grey = [&](uint8_t c) {
      return static_cast<uint8_t>(c * alpha + 128 * (1 - alpha) + 0.5f);
    };
    const ColorRGBA expected{over_grey(green[0]), over_grey(green[1]), over_grey(green[2]), 255};
    // A little off the middle, beside the crosshairs through it.
    const auto [sx, sy] =
        KeyPixel(sagittal, 0, area.Cursor[1] + 4, area.ScaleY, area.KeyPan[1], depth + 4);
    EXPECT_TRUE(PixelIs(sx, sy, expected, 3)) << "sagittal";
    const auto [cx, cy] =
        KeyPixel(coronal, 160, area.Cursor[0] + 4, area.ScaleX, area.KeyPan[0], depth + 4);
    EXPECT_TRUE(PixelIs(cx, cy, expected, 3)) << "coronal";
  }
  dazo_.Settings()->AlignMode = false;
}

// The key views place the models as the axial view does: moved 60 units along the view's across
// axis and 30 up, 5000013 shows there and leaves where it was.
TEST_F(SliceViewRender, TheKeyViewsShowTheModelsWhereThePlacementPutsThem) {
  BodyArea& area = *dazo_.CurrentBodyArea();
  const double depth = CursorThroughTheBox();
  SagittalAndCoronal views(dazo_);
  auto& [sagittal, coronal] = views;
  for (const bool is_sagittal : {true, false}) {
    SCOPED_TRACE(is_sagittal ? "sagittal" : "coronal");
    const int across_axis = is_sagittal ? 1 : 0;
    const KeyControlBase& view = is_sagittal ? static_cast<KeyControlBase&>(sagittal) : coronal;
    const int left = is_sagittal ? 0 : 160;
    const double extent = is_sagittal ? area.ScaleY : area.ScaleX;
    const auto at = [&](double shift, double rise) {
      return KeyPixel(view, left, area.Cursor[across_axis] + shift, extent,
                      area.KeyPan[across_axis], depth + rise);
    };
    std::fill(area.AlignTranslate, area.AlignTranslate + 3, 0.0);
    Frame({&sagittal, &coronal});
    ASSERT_TRUE(Green(at(0, 0)));
    area.AlignTranslate[across_axis] = 60;
    area.AlignTranslate[2] = 30;
    Frame({&sagittal, &coronal});
    EXPECT_TRUE(Green(at(60, 30))) << "moved with the placement";
    EXPECT_FALSE(Green(at(0, 0))) << "gone from where it was";
  }
}

// The sagittal and coronal key views keep their models' layer while nothing it is drawn from
// changes. After each change the frame must equal one drawn by new views, which keep nothing.
TEST_F(SliceViewRender, TheKeyViewsKeptModelsEqualThoseDrawnAfresh) {
  BodyArea& area = *dazo_.CurrentBodyArea();
  CursorThroughTheBox();
  ObjectState* box = ObjectStateRegistry::GetOrCreate(5000013);
  // Each change is applied on top of the ones before it.
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"nothing", [] {}},
      {"a highlight", [&] { ObjectStateRegistry::Highlight(box, false, actions_); }},
      {"the highlight put off on the structure", [&] { box->Highlighted = false; }},
      {"a colour", [&] { box->Color = {0, 0, 255, 255}; }},
      {"the key views' zoom", [&] { area.KeyZoom = 1.5; }},
      {"the side of the box hidden", [&] { box->ShowRight = false; }},
      {"the cut moves", [&] { area.Cursor[0] = 180; }},
  };
  const auto views = [this] {
    auto made = std::make_pair(std::make_unique<KeyControlSagittal>(nullptr, "KeySagittal", 0, 0, 160, 160),
                               std::make_unique<KeyControlCoronal>(nullptr, "KeyCoronal", 0, 160, 160, 160));
    made.first->SetScene(&dazo_);
    made.second->SetScene(&dazo_);
    return made;
  };
  const auto kept = views();
  Frame({kept.first.get(), kept.second.get()});
  for (const auto& c : cases) {
    c.apply();
    Frame({kept.first.get(), kept.second.get()});
    const std::vector<ColorRGBA> next = Pixels();
    const auto fresh = views();
    Frame({fresh.first.get(), fresh.second.get()});
    EXPECT_TRUE(next == Pixels()) << c.change;
  }
}

// The main axial view keeps its models' layer while nothing it is drawn from changes. After each
// change the frame must equal one drawn once the view has dropped what it kept.
TEST_F(SliceViewRender, TheAxialViewsKeptModelsEqualThoseDrawnAfresh) {
  BodyArea& area = *dazo_.CurrentBodyArea();
  CurrentDrawSettings& settings = *dazo_.Settings();
  area.GoToSlice(60);
  ObjectState* box = ObjectStateRegistry::GetOrCreate(5000013);
  ASSERT_FALSE(box->Models.empty());
  // Each change is applied on top of the ones before it.
  const struct {
    const char* change;
    std::function<void()> apply;
    bool shows = true;  // whether the change shows in the frame at all
  } cases[] = {
      {"nothing", [] {}, false},
      {"a highlight", [&] { ObjectStateRegistry::Highlight(box, false, actions_); }},
      {"the highlight put off on the structure", [&] { box->Highlighted = false; }},
      {"a colour",
       [&] {
         box->Color = {200, 0, 200, 255};
       }},
      {"the models' opacity",
       [&] { settings.Opacity2DBezierLeft = settings.Opacity2DBezierRight = 0.8f; }},
      {"the side of the box hidden", [&] { box->ShowRight = false; }},
      {"the zoom", [&] { settings.Zoom2D = 1.1f; }},
      {"the pan", [&] { settings.TranslateX2D = 30; }},
      {"the placement", [&] { area.AlignTranslate[0] = 25; }},
      {"the slice moves", [&] { area.SliceUp(); }},
  };
  Frame();
  for (const auto& c : cases) {
    const std::vector<ColorRGBA> before = Pixels();
    c.apply();
    Frame();
    const std::vector<ColorRGBA> next = Pixels();
    EXPECT_EQ(!(next == before), c.shows) << c.change;
    DropViewPictures(dazo_);
    Frame();
    EXPECT_TRUE(next == Pixels()) << c.change;
  }
}

TEST_F(SliceViewRender, ShiftClickOnTheLeftHalfHidesThatSideOnTheNextFrame) {
  Frame();
  const auto [x, y] = Centre(5900000);
  const int left_x = x - 8, right_x = x + 8;  // the square straddles the midline (x 200)
  EXPECT_TRUE(PixelIs(left_x, y, Blend({255, 140, 0, 255}), 6));

  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  MouseEventArgs click;
  click.x = left_x;
  click.y = y;
  click.kind = MouseEventKind::LeftRelease;
  dazo_.OnLeftClick(click);
  EXPECT_TRUE(click.handled);
  const ObjectState* square = ObjectStateRegistry::GetOrCreate(5900000);
  EXPECT_FALSE(square->ShowLeft);
  EXPECT_TRUE(square->ShowRight);

  Frame();
  EXPECT_TRUE(PixelIs(left_x, y, kGrey, 6)) << "the left half shows the scan";
  EXPECT_TRUE(PixelIs(right_x, y, Blend({255, 140, 0, 255}), 6)) << "the right half stays";
}

// The labels read "A" at the top and "P" at the bottom, "R" left and "L" right; prone and reversed
// views trade them: what stood at the bottom now stands at the top.
TEST_F(SliceViewRender, TheOrientationLabelsFollowTheSettings) {
  const auto patch = [&](int cx, int cy) {
    std::vector<uint8_t> lit;
    for (int y = cy; y < cy + ScopedMonoFonts::kLine; ++y)
      for (int x = cx - 6; x < cx + 6; ++x) lit.push_back(PixelAt(x, y).r > 60);
    return lit;
  };
  CurrentDrawSettings& settings = *dazo_.Settings();
  settings.Zoom2D = 0.5f;  // the whole slice inside the window, at whole pixels
  const int top = Screen(0, 0).second, bottom = Screen(0, 300).second - ScopedMonoFonts::kLine;
  const int centre_x = 200, middle_y = 150;
  const int left_x = Screen(10, 0).first, right_x = Screen(390, 0).first;
  dazo_.SetPendingVolume(nullptr);
  Frame();
  const auto a_top = patch(centre_x, top), p_bottom = patch(centre_x, bottom);
  EXPECT_GT(std::count(a_top.begin(), a_top.end(), 1), 10) << "a letter at the top";
  const auto r_left = patch(left_x, middle_y), l_right = patch(right_x, middle_y);
  EXPECT_NE(a_top, p_bottom);
  EXPECT_NE(r_left, l_right);

  settings.DrawProne = true;
  settings.ReverseLeftRight = true;
  Frame();
  // Mirrored views keep their letters upright: the mirror moves the label places too.
  EXPECT_EQ(patch(centre_x, top), p_bottom) << "P on top";
  EXPECT_EQ(patch(left_x, middle_y), l_right) << "L on the left";
}

// The 3D view applies the camera and draws the saved scene's three models; the pick along the
// view ray under one of their pixels finds that structure, and a pixel beside them finds none.
TEST_F(SliceViewRender, TheThreeDViewShowsTheModelsAndPicksThemUnderThePointer) {
  CurrentDrawSettings& settings = *dazo_.Settings();
  settings.Enabled2D = false;
  settings.Enabled3D = true;
  settings.TranslateZ3D = static_cast<float>(dazo_.CurrentBodyArea()->ExtentLength());  // the whole area in view
  Frame();
  const struct {
    int32_t uid;
    int channel;  // 0 red, 1 green, 2 blue: the colour of the saved scene
  } models[] = {{5000003, 0}, {5000013, 1}, {5000023, 2}};
  for (const auto& model : models) {
    int found = 0, at_x = -1, at_y = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        const int c[3] = {p.r, p.g, p.b};
        if (c[model.channel] > 100 && c[model.channel] > c[(model.channel + 1) % 3] + 60 &&
            c[model.channel] > c[(model.channel + 2) % 3] + 60 && ++found > 0)
          at_x = x, at_y = y;
      }
    EXPECT_GT(found, 20) << model.uid << " is drawn";
    if (at_x < 0) continue;
    glm::dvec3 hit;
    EXPECT_EQ(PickStructure(dazo_, *dazo_.CurrentBodyArea(), at_x + 0.5, at_y + 0.5, hit),
              ObjectStateRegistry::GetOrCreate(model.uid))
        << "at " << at_x << ", " << at_y;
  }
  glm::dvec3 hit;
  EXPECT_EQ(PickStructure(dazo_, *dazo_.CurrentBodyArea(), 2, 2, hit), nullptr)
      << "the corner shows no model";
}

// A left click on a structure in the 3D view moved the slice being read about half the area too
// low: the cursor took the point hit in the 3D view's frame, centred on the area. The cursor is
// now the point clicked where the alignment puts it, so the slice shown goes through it, aligned
// or not: the cursor taken back into the atlas lies on the green model's box, on a slice of it.
TEST_F(SliceViewRender, ALeftClickOnAModelInTheThreeDViewGoesToTheSliceThroughThePointClicked) {
  CurrentDrawSettings& settings = *dazo_.Settings();
  settings.Enabled2D = false;
  settings.Enabled3D = true;
  BodyArea& area = *dazo_.CurrentBodyArea();
  settings.TranslateZ3D = static_cast<float>(area.ExtentLength());  // the whole area in view
  ObjectState* green = ObjectStateRegistry::GetOrCreate(5000013);
  glm::dvec3 low(1e9), high(-1e9);  // the model's box in atlas coordinates
  for (const auto& model : green->Models)
    if (const auto* mesh = dynamic_cast<const ComplexObject*>(model.get()))
      low = glm::min(low, mesh->BoundsMin()), high = glm::max(high, mesh->BoundsMax());
  ASSERT_LT(low.z, high.z) << "the green model";
  const auto slice_of = [&](double z) {
    return area.SliceStart + static_cast<int32_t>(std::floor(z / area.SliceThickness));
  };
  const struct {
    const char* alignment;
    glm::dvec3 translate, scale;
  } cases[] = {{"unaligned", {0, 0, 0}, {1, 1, 1}},
               {"moved across and 40 up", {30, 0, 40}, {1, 1, 1}},
               {"moved down and stretched 1.5 along the depth", {0, 0, -20}, {1, 1, 1.5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    std::copy(&c.translate.x, &c.translate.x + 3, area.AlignTranslate);
    std::copy(&c.scale.x, &c.scale.x + 3, area.AlignScale);
    area.GoToSlice(10);  // far from the model
    // No highlight left from the last click.
    ObjectStateRegistry::ClearHighlight(false, actions_);
    Frame();
    // The middle of the green model's pixels.
    double sum_x = 0, sum_y = 0;
    int found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        if (p.g > 100 && p.g > p.r + 60 && p.g > p.b + 60) sum_x += x, sum_y += y, ++found;
      }
    ASSERT_GT(found, 20) << "the green model is drawn";
    Toolkit().Input.current.x = sum_x / found + 0.5;
    Toolkit().Input.current.y = sum_y / found + 0.5;
    MouseEventArgs click;
    OnModelLeftClick(dazo_, area, click);
    ASSERT_TRUE(click.handled) << "the click hit a structure";
    ASSERT_TRUE(green->Highlighted) << "the green one";
    const glm::dvec3 atlas(glm::inverse(area.PlacementTransform()) *
                           glm::dvec4(area.Cursor[0], area.Cursor[1], area.Cursor[2], 1));
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(atlas[axis], low[axis] - 0.5) << "axis " << axis;
      EXPECT_LE(atlas[axis], high[axis] + 0.5) << "axis " << axis;
    }
    EXPECT_EQ(area.CurrentSliceNumber(), slice_of(atlas.z)) << "the slice through the point";
    EXPECT_GE(area.CurrentSliceNumber(), slice_of(low.z));
    EXPECT_LE(area.CurrentSliceNumber(), slice_of(high.z));
  }
  Toolkit().Input.current = MouseEventArgs{};
}

// A freehand stroke on the current slice is drawn over the scan in its colour; another slice's
// stroke is not.
TEST_F(SliceViewRender, AStrokeOnTheCurrentSliceShowsInTheAxialView) {
  Frame();  // the view settings become current
  BodyArea& area = *dazo_.CurrentBodyArea();
  const auto [x, y] = Screen(30, 200);
  ASSERT_TRUE(PixelIs(x, y, kGrey, 6)) << "the scan before the stroke";
  dazo_.Settings()->DrawModeLineWidth = 6;
  DrawMode& other =
      area.SliceRecords[area.SlicePosition(area.CurrentSliceNumber()) + 1]->FreehandStrokes;
  other.Color = {0, 0, 255, 255};
  other.AddPoint(10, 200, dazo_.Settings().get());
  other.AddPoint(50, 200, dazo_.Settings().get());
  Frame();
  EXPECT_TRUE(PixelIs(x, y, kGrey, 6)) << "the next slice's stroke stays on its slice";

  DrawMode& strokes = area.CurrentSliceRecord()->FreehandStrokes;
  strokes.Color = {255, 0, 0, 255};
  strokes.AddPoint(10, 200, dazo_.Settings().get());
  strokes.AddPoint(50, 200, dazo_.Settings().get());
  Frame();
  // Red at the strokes' opacity of 0.75 over the grey, untinted.
  EXPECT_TRUE(PixelIs(x, y, {223, 32, 32, 255}, 8)) << "red over the scan";
}

// After the first area of interest, every structure's name beside the pointer was an empty black
// box: the area's thumbnail draws the slice among the forms, and the slice left the light on, so
// the name's text, drawn next, came out as black as its box. The slice now leaves the GL state as
// it found it, and the name drawn after a thumbnail reads in its colour.
TEST_F(SliceViewRender, TheNameDrawnAfterASliceThumbnailShowsInItsColour) {
  Frame();  // the view settings and the scan become current
  BodyArea& area = *dazo_.CurrentBodyArea();
  const GLenum capabilities[] = {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_BLEND,
                                 GL_DEPTH_TEST};
  std::vector<GLboolean> before, after;
  GLfloat colour_before[4] = {}, colour_after[4] = {};
  RenderFrame([&] {
    GLTaskQueue::Shared().RunAll();
    SetOrtho2D();
    glLoadIdentity();
    glColor4ub(128, 128, 255, 255);
    for (const GLenum capability : capabilities) before.push_back(glIsEnabled(capability));
    glGetFloatv(GL_CURRENT_COLOR, colour_before);
    // A thumbnail 100 pixels square at the top left, as the area-of-interest preview draws it.
    GL::PushMatrix();
    glTranslated(50, 50, 0);
    glScaled(0.25, 0.25, 1);
    DrawAxialSlice(dazo_, area, area.CurrentSliceNumber());
    GL::PopMatrix();
    for (const GLenum capability : capabilities) after.push_back(glIsEnabled(capability));
    glGetFloatv(GL_CURRENT_COLOR, colour_after);
    Toolkit().DefaultFont->DrawTextOnBackground("Name", 150, 150);
  });
  SaveFrame(kOutputFolder +
            "/SliceViewRender.TheNameDrawnAfterASliceThumbnailShowsInItsColour.png");
  EXPECT_EQ(after, before) << "lighting, light 0, colour material, blending, depth test";
  EXPECT_TRUE(std::equal(colour_before, colour_before + 4, colour_after)) << "the current colour";
  EXPECT_TRUE(
      AnyPixelIs(150, 150, 150 + 4 * 8, 150 + ScopedMonoFonts::kLine, {128, 128, 255, 255}, 40))
      << "the name's text over its black box";
}

}  // namespace

// The 3D view alone over the window, the whole area in view: the models cut by the clip-plane
// tool's plane, moved by the displacement tool, and the scan ray cast over them.
class ThreeDViewRender : public SliceViewRender {
 protected:
  void SetUp() override {
    SliceViewRender::SetUp();
    if (HasFatalFailure()) return;
    actions_.rendererFactory = SceneVolumeRendererFactory(dazo_);
    CurrentDrawSettings& settings = *dazo_.Settings();
    settings.Enabled2D = false;
    settings.Enabled3D = true;
    settings.TranslateZ3D = static_cast<float>(dazo_.CurrentBodyArea()->ExtentLength());
  }
  void TearDown() override {
    dazo_.Views().volumeRendering = false;
    for (ClipPlaneRecord& record : dazo_.Views().clipPlanes) record = ClipPlaneRecord{};
    displacement_.reset();
    SliceViewRender::TearDown();
    TheFrameBufferObjects().entries.clear();
    // The ray caster gave its programs back to the list with the scan: nothing may use the list.
    BasicVolumeTexture::ShaderSlots().clear();
    TheShaderList().reset();
  }
  // The pixels where the channel (0 red, 1 green, 2 blue: the saved models' colours) stands out.
  int CountModelPixels(int channel) const {
    int found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        const int c[3] = {p.r, p.g, p.b};
        found += c[channel] > 100 && c[channel] > c[(channel + 1) % 3] + 60 &&
                 c[channel] > c[(channel + 2) % 3] + 60;
      }
    return found;
  }
  // The pixels of the grey scan: no model colour, not the black background.
  int CountGreyPixels() const {
    int found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        found += p.r > 30 && std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20;
      }
    return found;
  }

  // A frame's colour, depth and stencil. Two frames match with the same colour and stencil and the
  // depth within 4 units of its 24 bits: the driver copies depth through single-precision floats,
  // which near the far plane hold a little less than 24 bits.
  struct Picture {
    std::vector<ColorRGBA> colour;
    std::vector<uint32_t> depth_stencil;  // depth in the high 24 bits, stencil in the low 8
    bool operator==(const Picture& other) const {
      if (colour != other.colour || depth_stencil.size() != other.depth_stencil.size())
        return false;
      for (size_t i = 0; i < depth_stencil.size(); ++i) {
        const uint32_t a = depth_stencil[i], b = other.depth_stencil[i];
        if ((a & 0xFF) != (b & 0xFF) ||
            std::abs(static_cast<int64_t>(a >> 8) - static_cast<int64_t>(b >> 8)) > 4)
          return false;
      }
      return true;
    }
  };
  Picture DrawnPicture() {
    Picture picture;
    picture.depth_stencil.resize(static_cast<size_t>(kWidth) * kHeight);
    dazo_.OnUpdate();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();
      dazo_.OnDraw();
      glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                   picture.depth_stencil.data());
    });
    picture.colour = Pixels();
    return picture;
  }

  std::unique_ptr<DisplacementForm> displacement_;
};

TEST_F(ThreeDViewRender, TheScanIsRayCastOnlyWhileVolumeRenderingIsOn) {
  Frame();
  EXPECT_EQ(CountGreyPixels(), 0) << "off: the models over the black background";
  const int models = CountModelPixels(1);
  EXPECT_GT(models, 20);

  dazo_.Views().volumeRendering = true;
  Frame();
  ASSERT_NE(TheFrameBufferObjects().Find("FBO_3D"), nullptr);
  EXPECT_EQ(TheFrameBufferObjects().Find("FBO_3D")->width, kWidth) << "at the window's size";
  EXPECT_GT(CountGreyPixels(), kWidth * kHeight / 20) << "on: the scan's box is ray cast";

  dazo_.Views().volumeRendering = false;
  Frame();
  EXPECT_EQ(CountGreyPixels(), 0) << "off again";
}

// Beside the 2D view the 3D view takes the lower-right quarter; the ray-cast picture is the
// whole-window one at half size in that quarter.
TEST_F(ThreeDViewRender, BesideTheTwoDViewTheRayCastPictureFillsTheThreeDQuarter) {
  dazo_.Views().volumeRendering = true;
  Frame();
  const auto grey = [&](int x, int y) {
    const ColorRGBA p = PixelAt(x, y);
    return p.r > 30 && std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20;
  };
  std::vector<bool> whole;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) whole.push_back(grey(x, y));
  ASSERT_GT(std::count(whole.begin(), whole.end(), true), 200);

  dazo_.Settings()->Enabled2D = true;
  Frame();
  int agree = 0, samples = 0;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4)
      agree += whole[static_cast<size_t>(samples++)] == grey(kWidth / 2 + x / 2, kHeight / 2 + y / 2);
  EXPECT_GT(agree, samples * 9 / 10);
}

// 5000023 (blue, x 0.37 of the area), 5000003 (red, 0.46) and 5000013 (green, 0.71) lie along x;
// a plane across x at 0.6 keeping the higher side leaves 5000013 alone, and the ray caster cuts
// with it.
TEST_F(ThreeDViewRender, AClipPlaneCutsTheModelsAndTheVolumeOnItsSide) {
  Frame();
  const int red = CountModelPixels(0), green = CountModelPixels(1), blue = CountModelPixels(2);
  ASSERT_GT(red, 20);
  ASSERT_GT(green, 20);
  ASSERT_GT(blue, 20);

  ClipPlaneRecord& record = dazo_.Views().clipPlanes[0];
  record.plane.number = 0;
  SetCapQuad(CutCorners(0, 0, 0.6f), record);
  record.enabled = true;
  Frame();
  EXPECT_EQ(CountModelPixels(0), 0) << "5000003 is on the cut side";
  EXPECT_EQ(CountModelPixels(2), 0) << "5000023 is on the cut side";
  EXPECT_NEAR(CountModelPixels(1), green, green / 10) << "5000013 is kept";

  const std::optional<glm::dvec4> plane = SceneRayCastView(dazo_).ClipPlane();
  ASSERT_TRUE(plane.has_value()) << "the ray caster is given the enabled plane";
  EXPECT_GT(glm::dot(*plane, glm::dvec4(0.7, 0.5, 0.5, 1)), 0) << "over texture coordinates";
  EXPECT_LT(glm::dot(*plane, glm::dvec4(0.5, 0.5, 0.5, 1)), 0);

  dazo_.Views().volumeRendering = true;
  Frame();
  const int cut_volume = CountGreyPixels();
  record.enabled = false;
  Frame();
  EXPECT_LT(cut_volume, CountGreyPixels() * 3 / 4) << "the volume loses its cut side too";
  EXPECT_FALSE(SceneRayCastView(dazo_).ClipPlane().has_value()) << "no enabled plane, no cut";
}

// Hovering a model named the structure the clip plane had cut away in front of it: the pick ray
// met every model along its whole length. It now runs only through what the plane keeps: where a
// cut-away model was, nothing is picked, and the kept model still is.
TEST_F(ThreeDViewRender, APickFindsOnlyWhatTheClipPlaneKeeps) {
  Frame();
  // A pixel near the middle of each model's colour (0 red, 1 green, as the saved scene has them).
  const auto pixel_of = [&](int channel) {
    long long sum_x = 0, sum_y = 0, found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        const int c[3] = {p.r, p.g, p.b};
        if (c[channel] > 100 && c[channel] > c[(channel + 1) % 3] + 60 &&
            c[channel] > c[(channel + 2) % 3] + 60)
          sum_x += x, sum_y += y, ++found;
      }
    return found > 0 ? std::make_pair(static_cast<double>(sum_x) / found + 0.5,
                                      static_cast<double>(sum_y) / found + 0.5)
                     : std::make_pair(-1.0, -1.0);
  };
  const auto [red_x, red_y] = pixel_of(0);
  const auto [green_x, green_y] = pixel_of(1);
  ASSERT_GE(red_x, 0);
  ASSERT_GE(green_x, 0);
  BodyArea& area = *dazo_.CurrentBodyArea();
  ObjectState* red = ObjectStateRegistry::GetOrCreate(5000003);
  ObjectState* green = ObjectStateRegistry::GetOrCreate(5000013);
  glm::dvec3 hit;
  ASSERT_EQ(PickStructure(dazo_, area, red_x, red_y, hit), red) << "uncut, the red model is picked";

  ClipPlaneRecord& record = dazo_.Views().clipPlanes[0];
  record.plane.number = 0;
  SetCapQuad(CutCorners(0, 0, 0.6f), record);
  record.enabled = true;
  Frame();
  EXPECT_EQ(PickStructure(dazo_, area, red_x, red_y, hit), nullptr)
      << "where the cut-away model was";
  EXPECT_EQ(PickStructure(dazo_, area, green_x, green_y, hit), green) << "the kept model";
}

TEST_F(ThreeDViewRender, TheModelsMoveAwayFromTheDisplacementPoint) {
  Frame();
  const int green = CountModelPixels(1);
  ASSERT_GT(green, 20);
  const std::vector<ColorRGBA> before = Pixels();

  displacement_ = std::make_unique<DisplacementForm>(nullptr, "DisplacementForm", 0, 0, 400, 100);
  displacement_->SetScene(&dazo_);
  ASSERT_EQ(TheDisplacementTool(), displacement_.get());
  // Just beside 5000013 (x 286, y 150, z at the middle of the depth), pushing it strongly.
  BodyArea& area = *dazo_.CurrentBodyArea();
  displacement_->PickedPosition = {270, 150, area.ScaleZ / 2};
  displacement_->MassEffect = 1;
  displacement_->Infiltration = 0.03125f;
  Frame();
  EXPECT_NE(Pixels(), before) << "the models moved";

  displacement_->EnableButton().SetFlag(false);
  Frame();
  EXPECT_EQ(Pixels(), before) << "the tool off: back in place";
}

// The 3D view keeps its models' picture while nothing it is drawn from changes. For each change,
// the next frame (colour, depth and stencil) must equal one drawn without the kept picture; the
// frame before the change, served from the kept picture, must equal the one drawn before it.
class ThreeDViewKeptPicture : public ThreeDViewRender,
                              public ::testing::WithParamInterface<size_t> {
 protected:
  struct Case {
    const char* name;
    std::function<void(ThreeDViewKeptPicture&)> prepare;  // before the frames that keep the picture
    std::function<void(ThreeDViewKeptPicture&)> change;
    bool shows = true;  // whether the change shows in the picture at all
  };
  static const std::vector<Case>& Cases();

 public:
  static size_t CaseCount() { return Cases().size(); }
  static const char* CaseName(size_t index) { return Cases()[index].name; }

 protected:
  CurrentDrawSettings& Settings() { return *dazo_.Settings(); }
  BodyArea& Area() { return *dazo_.CurrentBodyArea(); }
  static ObjectState* FirstShown() {
    for (ObjectState* state : ObjectStateRegistry::ModelStates())
      if (state->ShowLeft && state->ShowRight) return state;
    return nullptr;
  }
  void EnableClipPlane(float fraction) {
    ClipPlaneRecord& record = dazo_.Views().clipPlanes[0];
    record.plane.number = 0;
    SetCapQuad(CutCorners(0, 0, fraction), record);
    record.enabled = true;
  }

  platform::ScopedFakeClock clock_{1000};  // the spin turns with the clock only
};

const std::vector<ThreeDViewKeptPicture::Case>& ThreeDViewKeptPicture::Cases() {
  using T = ThreeDViewKeptPicture;
  const auto none = [](T&) {};
  static const std::vector<Case> cases = {
      {"Nothing", none, none, false},
      {"ViewTurns", none, [](T& t) { t.Settings().Rotate3DHorizontalDegrees += 10; }},
      {"CameraComesNearer", none, [](T& t) { t.Settings().TranslateZ3D *= 0.8f; }},
      {"StructureHidden", none,
       [](T&) { SetObjectVisibility(FirstShown(), true, true, false, false); }},
      {"OneSideHidden", none, [](T&) { FirstShown()->ShowRight = false; }},
      {"ColourChanges", none,
       [](T&) {
         FirstShown()->Color = {255, 255, 0, 255};
       }},
      {"HoverHighlight", none, [](T&) { FirstShown()->Highlighted = true; }},
      {"ModelOpacity", none, [](T& t) { t.Settings().Opacity3DBezier = 0.3f; }},
      {"ClipPlaneEnabled", none, [](T& t) { t.EnableClipPlane(0.6f); }},
      {"ClipPlaneMoves", [](T& t) { t.EnableClipPlane(0.6f); },
       [](T& t) { t.EnableClipPlane(0.4f); }},
      {"DisplacementPushes", none,
       [](T& t) {
         t.displacement_ =
             std::make_unique<DisplacementForm>(nullptr, "DisplacementForm", 0, 0, 400, 100);
         t.displacement_->PickedPosition = {270, 150, t.Area().ScaleZ / 2};
         t.displacement_->MassEffect = 1;
         t.displacement_->Infiltration = 0.03125f;
       }},
      {"SliceMoves", none, [](T& t) { t.Area().SliceUp(); }, false},
      {"TwoDViewBeside", none, [](T& t) { t.Settings().Enabled2D = true; }},
      {"ViewSpins", [](T& t) { t.Settings().EnabledSpin = true; },
       [](T& t) { t.clock_.Advance(500); }},
      {"ScanRayCast", none, [](T& t) { t.dazo_.Views().volumeRendering = true; }},
  };
  return cases;
}

TEST_P(ThreeDViewKeptPicture, TheNextFrameEqualsOneDrawnAfresh) {
  const Case& c = Cases()[GetParam()];
  c.prepare(*this);
  DrawnPicture();  // a picture is kept once it was drawn twice alike
  const Picture drawn = DrawnPicture();
  const Picture kept = DrawnPicture();
  EXPECT_TRUE(kept == drawn) << "the kept picture is the drawn one, depth and stencil too";
  c.change(*this);
  const Picture next = DrawnPicture();
  DropViewPictures(dazo_);
  const Picture afresh = DrawnPicture();
  EXPECT_TRUE(next == afresh) << "the frame after the change";
  EXPECT_EQ(!(next == kept), c.shows) << "the change shows in the picture";
}

INSTANTIATE_TEST_SUITE_P(Changes, ThreeDViewKeptPicture,
                         ::testing::Range<size_t>(0, ThreeDViewKeptPicture::CaseCount()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(ThreeDViewKeptPicture::CaseName(info.param));
                         });

// A click on the axial view while a tool waited for a point went to the tool alone, so the
// structure under it never heard of it. Now the structure's click runs first, then the tool's.
TEST_F(SliceViewRender, AnAxialClickReachesTheStructureThenThePointPick) {
  Frame();
  BodyArea& area = *dazo_.CurrentBodyArea();
  struct Picked {
    int calls = 0;
    double x = 0, y = 0;
  } picked;
  area.PointPick.Set(
      [](void* user, double x, double y, double) {
        auto* p = static_cast<Picked*>(user);
        ++p->calls, p->x = x, p->y = y;
      },
      &picked);
  const auto [x, y] = Centre(5900000);
  MouseEventArgs click;
  click.x = x;
  click.y = y;
  click.kind = MouseEventKind::LeftRelease;
  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;  // hides the side clicked
  const bool left_before = ObjectStateRegistry::GetOrCreate(5900000)->ShowLeft;
  const bool right_before = ObjectStateRegistry::GetOrCreate(5900000)->ShowRight;
  dazo_.OnLeftClick(click);
  EXPECT_TRUE(click.handled);
  EXPECT_EQ(picked.calls, 1);
  EXPECT_EQ(picked.x, area.Cursor[0]);
  EXPECT_EQ(picked.y, area.Cursor[1]);
  const ObjectState& state = *ObjectStateRegistry::GetOrCreate(5900000);
  EXPECT_NE(state.ShowLeft != left_before, state.ShowRight != right_before)
      << "the structure click toggled exactly one side";
  area.PointPick.Clear();
}

}  // namespace slice_view_render_test
