// The key views draw the shown atlas outlines where their pointer mapping puts them: the axial
// view the current slice's outline, the sagittal view the outline cut at the current x. The 3D
// cell's drawing sets the ray caster's interaction level from the mouse buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "atlas/BezierObject.h"
#include "atlas/ComplexObject.h"
#include "atlas/KeyScene.h"
#include "atlas/OutlinePrimitive.h"
#include "atlas/SliceRecord.h"
#include "atlasgen/ElementWriter.h"
#include "atlasviews/BodyAreaUpdate.h"
#include "atlasviews/KeyControl3D.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/SliceDrawing.h"
#include "core/LazyLock.h"
#include "gui/GLTaskQueue.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/GLTestFixture.h"

namespace key_view_render_test {

namespace {

constexpr ColorRGBA kRed{255, 0, 0, 255};
constexpr ColorRGBA kHalfRed{128, 0, 0, 255};  // red at half the GUI opacity over black

class KeyViewRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    scene = std::make_unique<KeyScene>();
    BodyArea& area = scene->area;
    area.ScaleX = area.ScaleY = area.ScaleZ = 100;
    area.SliceThickness = 10;
    area.Cursor[0] = 50;
    area.Cursor[1] = 50;
    area.Cursor[2] = 45;
    // A square outline 25..75 on the slice centred at z 45, its structure shown in red.
    square.Points = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};
    square.MinX = 25, square.MaxX = 75, square.MinY = 25, square.MaxY = 75;
    square.Center[2] = 45;
    square.State = ObjectStateRegistry::GetOrCreate(12);
    square.State->ShowLeft = square.State->ShowRight = true;
    square.State->Color = {255, 0, 0, 255};
    auto record = std::make_unique<SliceRecord>(&area, 1, 4);
    record->Outlines.push_back(&square);
    area.SliceRecords.push_back(std::move(record));
  }
  void TearDown() override {
    scene.reset();
    GLTestFixture::TearDown();
  }

  std::unique_ptr<KeyScene> scene;
  BezierObject square;
};

TEST_F(KeyViewRender, AxialViewDrawsTheCurrentSliceOutline) {
  KeyControlAxial view(nullptr, "KeyAxial", 0, 0, 200, 200);  // 2 pixels a scene unit
  view.SetScene(scene.get());
  view.Update();
  RenderFrame([&] { view.Render(); });
  // The square's left edge at x 25 -> pixel 50; its middle row y 50 -> pixel 100.
  EXPECT_TRUE(AnyPixelIs(48, 98, 52, 102, kRed, 40));
  EXPECT_FALSE(AnyPixelIs(90, 90, 110, 110, kRed, 40));  // the inside stays empty
}

TEST_F(KeyViewRender, SagittalViewDrawsTheOutlineCutAtTheCurrentX) {
  KeyControlSagittal view(nullptr, "KeySagittal", 0, 0, 200, 200);
  view.SetScene(scene.get());
  view.Update();
  RenderFrame([&] { view.Render(); });
  // Across y 25..75 (pixels 50..150), one slice thick about z 45, z growing upward:
  // pixel rows 200 - 2 x (40..50) = 100..120; at half the GUI opacity over the black ground.
  EXPECT_TRUE(PixelIs(100, 110, kHalfRed, 12));
  EXPECT_TRUE(PixelIs(60, 110, kHalfRed, 12));
  EXPECT_FALSE(AnyPixelIs(100, 60, 100, 90, kHalfRed, 40));
}

std::unique_ptr<KeyControlBase> MakeView(const char* orientation) {
  const std::string name = orientation;
  if (name == "axial")
    return std::make_unique<KeyControlAxial>(nullptr, "KeyAxial", 0, 0, 200, 200);
  if (name == "sagittal")
    return std::make_unique<KeyControlSagittal>(nullptr, "KeySagittal", 0, 0, 200, 200);
  return std::make_unique<KeyControlCoronal>(nullptr, "KeyCoronal", 0, 0, 200, 200);
}

// The cuts drew every shown structure in its own colour at the full GUI opacity and nothing else.
// Now every key view follows the slice views' rules: the highlight colour (the cuts' lighter one),
// red for a hidden structure under the pointer, the wireframe blue for a hidden one of layer 0
// (the cuts leave a hidden side's edges uncut, so they show nothing of it); the cuts at half the
// GUI opacity, a quarter while aligning. The square is green here; over black, the axial view is
// read on its left edge, the cuts in their middle.
TEST_F(KeyViewRender, TheOutlinesFollowTheSliceViewsColourRules) {
  ObjectState& state = *square.State;
  state.Color = {0, 255, 0, 255};
  const struct {
    const char* name;
    bool shown, highlighted, wireframe, align;
    ColorRGBA axial, cut;
  } cases[] = {
      {"shown", true, false, false, false, {0, 255, 0, 255}, {0, 128, 0, 255}},
      {"shown and highlighted", true, true, false, false, {25, 25, 255, 255}, {64, 64, 128, 255}},
      {"hidden under the pointer", false, true, false, false, {255, 0, 0, 255}, {128, 0, 0, 255}},
      {"hidden, wireframe, layer 0", false, false, true, false, {0, 0, 255, 255}, {0, 0, 0, 255}},
      {"hidden", false, false, false, false, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {"shown while aligning", true, false, false, true, {0, 255, 0, 255}, {0, 64, 0, 255}},
  };
  // The brightest pixel of a small box: the one-pixel line of the axial view wherever it falls.
  const auto brightest = [this](int x, int y) {
    ColorRGBA best{0, 0, 0, 255};
    for (int j = y - 2; j <= y + 2; ++j)
      for (int i = x - 2; i <= x + 2; ++i) {
        const ColorRGBA p = PixelAt(i, j);
        if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
      }
    return best;
  };
  const auto near = [](ColorRGBA a, ColorRGBA b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
  };
  CurrentDrawSettings& settings = scene->Settings();
  for (const char* orientation : {"axial", "sagittal", "coronal"}) {
    const bool axial = std::string(orientation) == "axial";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(orientation) + ", " + c.name);
      state.ShowLeft = state.ShowRight = c.shown;
      state.Highlighted = c.highlighted;
      settings.DrawWireframe = c.wireframe;
      settings.AlignMode = c.align;
      const std::unique_ptr<KeyControlBase> view = MakeView(orientation);
      view->SetScene(scene.get());
      view->Update();
      RenderFrame([&] { view->Render(); });
      const ColorRGBA seen = axial ? brightest(50, 100) : PixelAt(100, 110);
      const ColorRGBA expected = axial ? c.axial : c.cut;
      EXPECT_TRUE(near(seen, expected))
          << "seen (" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b) << ")";
    }
  }
  state.Highlighted = false;
}

// The key views drew no crosshairs. Now each draws the cursor's, as the axial view does, at the
// current position laid into its plane: (x, y) axial, (y, z) sagittal, (x, z) coronal, in the
// cursor colour at the mean 2D opacity (0.5). The cursor is (50, 50, 45): pixel (100, 100) on the
// axial view, (100, 110) on the others (2 pixels a unit, z upward), each line 50 units long.
TEST_F(KeyViewRender, EveryKeyViewDrawsTheCrosshairsAtTheCurrentPosition) {
  square.State->ShowLeft = square.State->ShowRight = false;
  CursorCrosshairColor() = {0, 255, 0, 255};
  const ColorRGBA kHalfGreen{0, 128, 0, 255};
  const struct {
    const char* orientation;
    int x, y;
  } views[] = {{"axial", 100, 100}, {"sagittal", 100, 110}, {"coronal", 100, 110}};
  CurrentDrawSettings& settings = scene->Settings();
  for (const auto& v : views) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(v.orientation) + (on ? ", on" : ", off"));
      settings.DrawCrosshairs = on;
      const std::unique_ptr<KeyControlBase> view = MakeView(v.orientation);
      view->SetScene(scene.get());
      view->Update();
      RenderFrame([&] { view->Render(); });
      // 40 pixels out along each line, inside its 50 pixels; and off both lines.
      EXPECT_EQ(AnyPixelIs(v.x - 40, v.y - 1, v.x - 40, v.y + 1, kHalfGreen, 20), on);
      EXPECT_EQ(AnyPixelIs(v.x + 40, v.y - 1, v.x + 40, v.y + 1, kHalfGreen, 20), on);
      EXPECT_EQ(AnyPixelIs(v.x - 1, v.y - 40, v.x + 1, v.y - 40, kHalfGreen, 20), on);
      EXPECT_EQ(AnyPixelIs(v.x - 1, v.y + 40, v.x + 1, v.y + 40, kHalfGreen, 20), on);
      EXPECT_FALSE(AnyPixelIs(v.x + 20, v.y + 20, v.x + 30, v.y + 30, kHalfGreen, 20));
    }
  }
  settings.DrawCrosshairs = false;
}

// The views show the atlas where the placement puts it over the scan: translated by (10, 15, 20)
// (2 pixels a unit, z growing upward), or scaled twice across x about the centre x 50, so that
// the scan's x 90 is the atlas's 70, inside the square.
TEST_F(KeyViewRender, TheViewsShowTheOutlinesWhereThePlacementPutsThem) {
  BodyArea& area = scene->area;
  const auto axial = [] {
    return std::make_unique<KeyControlAxial>(nullptr, "KeyAxial", 0, 0, 200, 200);
  };
  const auto sagittal = [] {
    return std::make_unique<KeyControlSagittal>(nullptr, "KeySagittal", 0, 0, 200, 200);
  };
  const auto coronal = [] {
    return std::make_unique<KeyControlCoronal>(nullptr, "KeyCoronal", 0, 0, 200, 200);
  };
  const struct {
    const char* placement;
    std::function<std::unique_ptr<KeyControlBase>()> view;
    double translate[3], scale[3], cursor_x;
    int red_x, red_y;      // a pixel of the placed outline
    int empty_x, empty_y;  // one of the unplaced outline that the placed one leaves
  } cases[] = {
      // The left edge x 35 -> pixel 70; the middle row y 65 -> pixel 130.
      {"axial, translated", axial, {10, 15, 20}, {1, 1, 1}, 50, 70, 130, 50, 100},
      // Across y 40..90 (pixels 80..180), z 60..70 (pixel rows 60..80); the cut at atlas x 40.
      {"sagittal, translated", sagittal, {10, 15, 20}, {1, 1, 1}, 50, 130, 70, 100, 110},
      // Across x 35..85 (pixels 70..170), z 60..70; the cut at atlas y 35.
      {"coronal, translated", coronal, {10, 15, 20}, {1, 1, 1}, 50, 160, 70, 60, 110},
      // Unplaced, the cut at x 90 misses the square; the scale leaves y alone.
      {"sagittal, scaled across x", sagittal, {0, 0, 0}, {2, 1, 1}, 90, 100, 110, 20, 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    std::copy(c.translate, c.translate + 3, area.AlignTranslate);
    std::copy(c.scale, c.scale + 3, area.AlignScale);
    UpdateBodyAreaFrame(area, scene->Views(), nullptr, 0, false);
    area.Cursor[0] = c.cursor_x;
    const std::unique_ptr<KeyControlBase> view = c.view();
    view->SetScene(scene.get());
    view->Update();
    RenderFrame([&] { view->Render(); });
    // The axial view draws at the GUI opacity, the cuts at half of it.
    const ColorRGBA red = view->Name() == "KeyAxial" ? kRed : kHalfRed;
    EXPECT_TRUE(AnyPixelIs(c.red_x - 2, c.red_y - 2, c.red_x + 2, c.red_y + 2, red, 40));
    EXPECT_FALSE(AnyPixelIs(c.empty_x - 2, c.empty_y - 2, c.empty_x + 2, c.empty_y + 2, red, 40));
  }
}

// With "Align" on, the key views drew nothing of the reference outlines (UID 5004664): the axial
// view walked the structures' outlines only and the cuts too, so a drag moved the atlas unseen.
// Now, while aligning, each view shows them as the slice views do: the axial view filled at the
// cuts' opacity (a quarter of the GUI's) and edged at the GUI's, the cuts at a quarter; with
// "Align" off, nothing. A green square 30..70 on the current slice; the red structure hidden.
TEST_F(KeyViewRender, WhileAligningEveryKeyViewShowsTheReferenceOutlines) {
  square.State->ShowLeft = square.State->ShowRight = false;
  BezierObject reference;
  reference.Uid = SliceRecord::kReferenceUid;
  const Point2f a{30, 30}, b{70, 30}, c{70, 70}, d{30, 70};
  reference.Points = {a, b, c, d};
  reference.MinX = 30, reference.MaxX = 70, reference.MinY = 30, reference.MaxY = 70;
  reference.Center[2] = 45;
  reference.Triangles = {{a, b, c}, {a, c, d}};
  reference.FillPrimitives.push_back(TrianglesToPrimitive(reference.Triangles));
  reference.State = ObjectStateRegistry::GetOrCreate(SliceRecord::kReferenceUid);
  reference.State->ShowLeft = reference.State->ShowRight = true;  // as "Align" shows them
  reference.State->Color = {0, 255, 0, 255};
  scene->area.SliceRecords.front()->ReferenceOutlines.push_back(&reference);
  const auto green = [](ColorRGBA p) { return p.g > 40 && p.r < 10 && p.b < 10; };
  const struct {
    const char* orientation;
    int inside_x, inside_y;  // the square's middle: (100, 100) axial; its cut's middle (100, 110)
  } views[] = {{"axial", 100, 100}, {"sagittal", 100, 110}, {"coronal", 100, 110}};
  for (const auto& v : views) {
    for (const bool aligning : {true, false}) {
      SCOPED_TRACE(std::string(v.orientation) + (aligning ? ", aligning" : ", not aligning"));
      scene->Settings().AlignMode = aligning;
      const std::unique_ptr<KeyControlBase> view = MakeView(v.orientation);
      view->SetScene(scene.get());
      view->Update();
      RenderFrame([&] { view->Render(); });
      const ColorRGBA inside = PixelAt(v.inside_x, v.inside_y);
      EXPECT_EQ(green(inside), aligning)
          << int(inside.r) << ", " << int(inside.g) << ", " << int(inside.b);
      // A quarter of the GUI's opacity over black: the scan shows through the fill.
      if (aligning) {
        EXPECT_NEAR(inside.g, 64, 12);
      }
    }
  }
  // The axial view edges the fill at the GUI's opacity: the left edge x 30 -> pixel 60.
  scene->Settings().AlignMode = true;
  KeyControlAxial axial(nullptr, "KeyAxial", 0, 0, 200, 200);
  axial.SetScene(scene.get());
  axial.Update();
  RenderFrame([&] { axial.Render(); });
  EXPECT_TRUE(AnyPixelIs(58, 98, 62, 102, {0, 255, 0, 255}, 40));
  scene->Settings().AlignMode = false;
  scene->area.SliceRecords.front()->ReferenceOutlines.clear();
}

// A structure with a model keeps no outline points (its model draws it everywhere), and the axial
// key view drew outlines only: a ticked lung showed in the sagittal and coronal views and not in
// the axial one. Now the axial view draws the models cut to the current slice's slab, as the main
// slice does. A red box through the slice over x, y 25..75 for the red structure.
TEST_F(KeyViewRender, TheAxialViewShowsATickedStructureDrawnByItsModel) {
  ObjectState& state = *square.State;
  const atlasgen::ElementModel box = atlasgen::BoxModel(12, {25, 25, 0}, {75, 75, 100});
  state.Layer = 1;
  state.AddOutline(&square);
  state.AttachModel(std::make_shared<ComplexObject>(box.text.data(), box.text.size()));
  {
    ScopedLock hold(ObjectStateRegistry::Lock());
    ObjectStateRegistry::LayerLists().assign(2, {});
    ObjectStateRegistry::LayerLists()[1].push_back(&state);
  }
  ASSERT_TRUE(square.Points.empty()) << "drawn by its model alone";
  UpdateBodyAreaFrame(scene->area, scene->Views(), nullptr, 0, false);  // the slice's slab
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    state.ShowLeft = state.ShowRight = shown;
    KeyControlAxial view(nullptr, "KeyAxial", 0, 0, 200, 200);
    view.SetScene(scene.get());
    view.Update();
    RenderFrame([&] {
      GLTaskQueue::Shared().RunAll();
      view.Render();
    });
    const ColorRGBA inside = PixelAt(100, 100), outside = PixelAt(20, 100);
    EXPECT_EQ(inside.r > 60 && inside.g < 30 && inside.b < 30, shown)
        << int(inside.r) << ", " << int(inside.g) << ", " << int(inside.b);
    EXPECT_TRUE(outside.r < 10 && outside.g < 10 && outside.b < 10);
  }
}

// The key views' scan let whatever lay behind the view through where its transfer function drops
// values (the air in and around the lungs): the form's face, the window's background. Now a view
// lays black under its scan, as the main slice does. The fixture's scan has no voxels on the
// card, so it draws nothing at all: over a green ground, the whole scan rectangle must stay black.
TEST_F(KeyViewRender, EveryKeyViewsScanIsOpaqueOverAColouredGround) {
  square.State->ShowLeft = square.State->ShowRight = false;
  for (const char* orientation : {"axial", "sagittal", "coronal"}) {
    SCOPED_TRACE(orientation);
    const std::unique_ptr<KeyControlBase> view = MakeView(orientation);
    view->SetScene(scene.get());
    view->Update();
    RenderFrame([&] { view->Render(); }, {0, 255, 0, 255});
    // The area's 100 x 100 units fill the 200-pixel view.
    EXPECT_TRUE(PixelIs(20, 20, {0, 0, 0, 255}));
    EXPECT_TRUE(PixelIs(180, 150, {0, 0, 0, 255}));
  }
}

TEST_F(KeyViewRender, ThreeDCellDrawnWithAButtonHeldReducesTheRayCaster) {
  KeyControl3D view(nullptr, "Key3D", 0, 0, 200, 200);
  view.SetScene(scene.get());
  WindowState& window = Toolkit().Window;
  for (const bool held : {true, false}) {
    window.KeyState[platform::vk::kRButton] = held ? 0x80 : 0;
    scene->Views().interactionLevel = held ? 1 : 2;
    RenderFrame([&] { view.Render(); });
    EXPECT_EQ(scene->Views().interactionLevel, held ? 2 : 1) << held;
  }
}

}  // namespace

}  // namespace key_view_render_test
