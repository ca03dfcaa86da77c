// The key views draw the shown atlas outlines where their pointer mapping puts them: the axial
// view the current slice's outline, the sagittal view the outline cut at the current x. The 3D
// cell's drawing sets the ray caster's interaction level from the mouse buttons.
#include <gtest/gtest.h>

#include "atlas/BezierObject.h"
#include "atlas/KeyControl3D.h"
#include "atlas/KeyControlViews.h"
#include "atlas/KeyScene.h"
#include "atlas/SceneRayCastView.h"
#include "gui/WindowState.h"
#include "platform/VirtualKeys.h"
#include "support/GLTestFixture.h"

namespace {

constexpr ColorRGBA kRed{255, 0, 0, 255};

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
  view.Update();
  RenderFrame([&] { view.Render(); });
  // The square's left edge at x 25 -> pixel 50; its middle row y 50 -> pixel 100.
  EXPECT_TRUE(AnyPixelIs(48, 98, 52, 102, kRed, 40));
  EXPECT_FALSE(AnyPixelIs(90, 90, 110, 110, kRed, 40));  // the inside stays empty
}

TEST_F(KeyViewRender, SagittalViewDrawsTheOutlineCutAtTheCurrentX) {
  KeyControlSagittal view(nullptr, "KeySagittal", 0, 0, 200, 200);
  view.Update();
  RenderFrame([&] { view.Render(); });
  // Across y 25..75 (pixels 50..150), one slice thick about z 45, z growing upward:
  // pixel rows 200 - 2 x (40..50) = 100..120.
  EXPECT_TRUE(PixelIs(100, 110, kRed, 40));
  EXPECT_TRUE(PixelIs(60, 110, kRed, 40));
  EXPECT_FALSE(AnyPixelIs(100, 60, 100, 90, kRed, 40));
}

TEST_F(KeyViewRender, ThreeDCellDrawnWithAButtonHeldReducesTheRayCaster) {
  KeyControl3D view(nullptr, "Key3D", 0, 0, 200, 200);
  WindowState& window = TheWindowState();
  for (const bool held : {true, false}) {
    window.KeyState[platform::vk::kRButton] = held ? 0x80 : 0;
    InteractionLevel() = held ? 1 : 2;
    RenderFrame([&] { view.Render(); });
    EXPECT_EQ(InteractionLevel(), held ? 2 : 1) << held;
  }
}

}  // namespace
