// The key views' arithmetic: drags in the alignment modes, the drag handles, the rotation undo,
// the pointer-to-body-area mapping, the refused zero scale, when the alignment file is written,
// and the 3D cell's wheel and interaction level.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "KeyScene.h"
#include "atlasviews/KeyControl3D.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/SceneRayCastView.h"
#include "gui/DragButton.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {

// Side length of the square views built here. The centre lies 128 pixels from the left and top
// edges, which is where the 118 (128 - 10) in the pointer test comes from.
constexpr int kSize = 256;

// Builds one view with its top at 20 and its left at 30; the pointer test adds the same offsets to
// place its clicks. The coronal case breaks out of the switch and is built by the last return, so
// every path gives a view.
std::unique_ptr<KeyControlBase> MakeView(KeyOrientation orientation) {
  switch (orientation) {
    case KeyOrientation::kAxial:
      return std::make_unique<KeyControlAxial>(nullptr, "KeyAxial", 20, 30, kSize, kSize);
    case KeyOrientation::kSagittal:
      return std::make_unique<KeyControlSagittal>(nullptr, "KeySagittal", 20, 30, kSize, kSize);
    case KeyOrientation::kCoronal: break;
  }
  return std::make_unique<KeyControlCoronal>(nullptr, "KeyCoronal", 20, 30, kSize, kSize);
}

// A drag step has the left button down. With ended set the event is the release that closes the
// drag, with the button up, and the alignment file test depends on that difference.
MouseEventArgs Drag(double dx, double dy, bool ended = false) {
  MouseEventArgs event;
  event.dx = dx;
  event.dy = dy;
  event.leftDown = !ended;
  event.dragEnded = ended;
  return event;
}

// glm indexes a matrix by column first, so the i printed on a failure is column i / 4, row i % 4:
// 13 is column 3, row 1, the y part of a translation.
void ExpectNear(const glm::dmat4& actual, const glm::dmat4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i / 4][i % 4], expected[i / 4][i % 4], 1e-9) << i;
}

// The scene object is built anew for each test. The key states belong to the toolkit context
// instead, so tests that press keys must release them at the end.
class KeyViews : public ::testing::Test {
 protected:
  KeyScene scene;
};

// Both modes move by half the pointer's distance, so (10, 4) gives 5 and 2. Where the view's
// vertical axis is z the sign differs: align mode subtracts the downward distance, pan mode adds
// it.
TEST_F(KeyViews, DragsMoveTheAtlasInAlignModeAndPanInPanMode) {
  struct Case {
    KeyOrientation orientation;
    bool align;
    double x, y, z;  // the change of AlignTranslate (align) or KeyPan (pan) for a drag of (10, 4)
  };
  const Case cases[] = {
      {KeyOrientation::kAxial, true, 5, 2, 0},     {KeyOrientation::kSagittal, true, 0, 5, -2},
      {KeyOrientation::kCoronal, true, 5, 0, -2},  {KeyOrientation::kAxial, false, 5, 2, 0},
      {KeyOrientation::kSagittal, false, 0, 5, 2}, {KeyOrientation::kCoronal, false, 5, 0, 2},
  };
  for (const Case& c : cases) {
    // The trace number holds the orientation in its tens and the mode in its last digit, 1 for
    // align and 0 for pan.
    SCOPED_TRACE(static_cast<int>(c.orientation) * 10 + c.align);
    // Starting from 1 rather than 0 shows that a drag adds to the old value, and lets the reset to
    // 0 by the right click be told from a component nobody touched.
    std::fill(std::begin(scene.area.AlignTranslate), std::end(scene.area.AlignTranslate), 1.0);
    std::fill(std::begin(scene.area.KeyPan), std::end(scene.area.KeyPan), 1.0);
    scene.Settings().AlignMode = c.align;
    scene.Settings().PanMode = !c.align;
    auto view = MakeView(c.orientation);
    view->SetScene(&scene);
    view->Update();
    MouseEventArgs drag = Drag(10, 4);
    view->OnLeftDrag(drag);
    EXPECT_TRUE(drag.handled);
    // These point into the area's own arrays, so the checks after the right click read the new
    // values without fetching them again.
    const double* moved = c.align ? scene.area.AlignTranslate : scene.area.KeyPan;
    const double* kept = c.align ? scene.area.KeyPan : scene.area.AlignTranslate;
    EXPECT_DOUBLE_EQ(moved[0], 1 + c.x);
    EXPECT_DOUBLE_EQ(moved[1], 1 + c.y);
    EXPECT_DOUBLE_EQ(moved[2], 1 + c.z);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(kept[i], 1);

    // A right click puts the view's two components back to 0.
    MouseEventArgs click;
    view->OnRightClick(click);
    // The two axes the view's plane spans: y and z for sagittal, x and y for axial, x and z for
    // coronal.
    const int h = c.orientation == KeyOrientation::kSagittal ? 1 : 0;
    const int v = c.orientation == KeyOrientation::kAxial ? 1 : 2;
    EXPECT_EQ(moved[h], 0);
    EXPECT_EQ(moved[v], 0);
  }
}

TEST_F(KeyViews, AlignmentFileIsWrittenWhenTheButtonIsReleasedNotOnMovesOrDragSteps) {
  scene.Settings().AlignMode = true;
  auto view = MakeView(KeyOrientation::kSagittal);
  view->SetScene(&scene);
  view->Update();
  // Read after Update, so that the difference covers just the handlers called below: one move,
  // three drag steps and one wheel step make 5.
  const int32_t changes = ObjectStateRegistry::DisplayChangeCount();
  MouseEventArgs move;
  view->OnMouseMove(move);
  for (int step = 0; step < 3; ++step) {
    MouseEventArgs drag = Drag(2, 2);
    view->OnLeftDrag(drag);
  }
  MouseEventArgs wheel;
  wheel.wheel = 1;
  view->OnMouseWheel(wheel);
  EXPECT_FALSE(scene.AlignmentFileExists());
  EXPECT_EQ(ObjectStateRegistry::DisplayChangeCount(), changes + 5);  // every handler counts

  // The release carries no movement; the end of the drag alone must cause the write.
  MouseEventArgs release = Drag(0, 0, true);
  view->OnLeftDrag(release);
  EXPECT_TRUE(scene.AlignmentFileExists());
  // Without removing the file, the check after the click would pass on the one the release left
  // behind.
  scene.RemoveAlignmentFile();
  MouseEventArgs click;
  view->OnLeftClick(click);
  EXPECT_TRUE(scene.AlignmentFileExists());
}

// A handle changes the scale by 1/150 per pixel along its own axis: 30 to the right adds 0.2, and
// the 7 downwards is ignored. Pulling the top handle 15 down shrinks the atlas by 0.1.
TEST_F(KeyViews, ResizeHandlesScaleTheAtlasAndRightClickSetsTheScaleBackToOne) {
  scene.Settings().AlignMode = true;
  auto view = MakeView(KeyOrientation::kCoronal);
  view->SetScene(&scene);
  view->Update();
  DragButton* right = view->HandleButton(KeyControlBase::kResizeRight);
  MouseEventArgs drag = Drag(30, 7);
  right->leftDragHandler(right, drag);
  EXPECT_NEAR(scene.area.AlignScale[0], 1.2, 1e-12);
  EXPECT_EQ(scene.area.AlignScale[2], 1);
  DragButton* top = view->HandleButton(KeyControlBase::kResizeTop);
  MouseEventArgs up = Drag(0, 15);
  top->leftDragHandler(top, up);
  EXPECT_NEAR(scene.area.AlignScale[2], 0.9, 1e-12);  // the coronal view's vertical axis is z
  MouseEventArgs click;
  // The reset touches just this handle's axis, so the 0.9 set through the top handle must survive
  // it.
  right->rightClickHandler(right, click);
  EXPECT_EQ(scene.area.AlignScale[0], 1);
  EXPECT_NEAR(scene.area.AlignScale[2], 0.9, 1e-12);
  EXPECT_TRUE(scene.AlignmentFileExists());
}

// RotationTotal holds the angle that would undo the turns so far, hence the opposite sign: after a
// turn of 15 degrees it is -15. The right click must restore the transform and bring the total
// back to 0.
TEST_F(KeyViews, RotateHandleTurnsTheScanAndRightClickUndoesIt) {
  struct Case {
    KeyOrientation orientation;
    glm::dvec3 axis;
    double degrees;  // applied by a drag of (10, 5)
  };
  const Case cases[] = {{KeyOrientation::kAxial, {0, 0, 1}, 15},
                        {KeyOrientation::kSagittal, {1, 0, 0}, -15},
                        {KeyOrientation::kCoronal, {0, 1, 0}, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    // Starting from a translation makes the order of multiplication visible. The expected matrix
    // is start times rotation, a turn about the scan's own origin; with an identity start both
    // orders would agree.
    const glm::dmat4 start = glm::translate(glm::dmat4(1.0), glm::dvec3(3, 4, 5));
    scene.set->SetTransform(start);
    auto view = MakeView(c.orientation);
    view->SetScene(&scene);
    view->Update();
    DragButton* rotate = view->HandleButton(KeyControlBase::kRotateRight);
    MouseEventArgs drag = Drag(10, 5);
    rotate->leftDragHandler(rotate, drag);
    ExpectNear(scene.set->GetTransform(), glm::rotate(start, glm::radians(c.degrees), c.axis));
    EXPECT_FLOAT_EQ(view->RotationTotal, static_cast<float>(-c.degrees));
    MouseEventArgs click;
    rotate->rightClickHandler(rotate, click);
    ExpectNear(scene.set->GetTransform(), start);
    EXPECT_EQ(view->RotationTotal, 0);
  }
}

TEST_F(KeyViews, PointerMapsToBodyAreaCoordinates) {
  scene.area.KeyPan[0] = 3;
  scene.area.KeyPan[1] = 7;
  scene.area.KeyPan[2] = 11;
  scene.area.KeyZoom = 2;
  // Receives a copy of the event each view hands on, whichever of the three handlers runs.
  MouseEventArgs seen;
  for (KeyOrientation o :
       {KeyOrientation::kAxial, KeyOrientation::kSagittal, KeyOrientation::kCoronal})
    KeyViewInputOf(o).leftClick = [&](BodyArea&, MouseEventArgs& e) { seen = e; };
  // This is 0.64 pixels per unit, so the 20 pixels right of the centre are 31.25 units.
  const double s = kSize * 2.0 / 800;  // max(w, h) x zoom / largest extent

  auto sagittal = MakeView(KeyOrientation::kSagittal);
  sagittal->SetScene(&scene);
  sagittal->Update();
  EXPECT_DOUBLE_EQ(sagittal->ViewScale(), s);
  MouseEventArgs click;
  click.x = 30 + kSize / 2 + 20;  // 20 right of the centre
  click.y = 20 + 10;              // 10 below the top
  click.dx = 4;
  click.wheel = 1;
  sagittal->OnLeftClick(click);
  EXPECT_DOUBLE_EQ(seen.x, 150);  // the current x
  // 200 + 31.25 - 7 = 224.25: half the extent, plus the offset from the centre, minus the pan.
  EXPECT_DOUBLE_EQ(seen.y, 400 / 2 + 20 / s - 7);
  // Screen y grows downwards but z upwards, so a click 118 pixels above the centre raises z: 400 +
  // 184.375 + 11 = 595.375. The pan is added here, unlike on the other axes.
  EXPECT_DOUBLE_EQ(seen.z, 800 / 2 + 118 / s + 11);
  // The click carried a movement of 4 and a wheel step of 1; neither may reach the handler.
  EXPECT_EQ(seen.dx, 0);
  EXPECT_EQ(seen.wheel, 0);

  auto axial = MakeView(KeyOrientation::kAxial);
  axial->SetScene(&scene);
  axial->Update();
  axial->OnLeftClick(click);
  EXPECT_DOUBLE_EQ(seen.x, 300 / 2 + 20 / s - 3);
  // The axial view's y runs down the screen, so the same click lands below the middle value: 200 -
  // 184.375 - 7 = 8.625.
  EXPECT_DOUBLE_EQ(seen.y, 400 / 2 + (10 - 128) / s - 7);
  EXPECT_DOUBLE_EQ(seen.z, 400);  // the current depth
  EXPECT_TRUE(click.handled);     // the axial view marks its clicks handled

  auto coronal = MakeView(KeyOrientation::kCoronal);
  coronal->SetScene(&scene);
  coronal->Update();
  // The axial view has marked click as handled, so the flag is cleared on a copy to show that the
  // coronal view leaves it alone.
  MouseEventArgs again = click;
  again.handled = false;
  coronal->OnLeftClick(again);
  EXPECT_DOUBLE_EQ(seen.x, 300 / 2 + 20 / s - 3);
  EXPECT_DOUBLE_EQ(seen.y, 200);
  EXPECT_FALSE(again.handled);
}

TEST_F(KeyViews, ZeroScaleIsRefusedAndNoPositionIsPassedOn) {
  // Regression: an extent of 0 made the view matrix singular and passed NaN positions on.
  scene.area.ScaleY = 0;
  bool called = false;
  KeyViewInputOf(KeyOrientation::kAxial).mouseMove = [&](BodyArea&, MouseEventArgs&) {
    called = true;
  };
  auto axial = MakeView(KeyOrientation::kAxial);
  axial->SetScene(&scene);
  axial->Update();
  EXPECT_EQ(axial->ViewScale(), 0);
  // With no usable scale the view matrix falls back to the identity, which keeps it invertible.
  ExpectNear(axial->ViewMatrix(), glm::dmat4(1.0));
  MouseEventArgs move;
  axial->OnMouseMove(move);
  MouseEventArgs converted;
  EXPECT_FALSE(axial->ToBodyArea(move, converted));
  EXPECT_FALSE(called);
}

TEST_F(KeyViews, AxialWheelStepsTheSliceAndHandlesFollowTheViewInAlignModeOnly) {
  auto axial = MakeView(KeyOrientation::kAxial);
  axial->SetScene(&scene);
  axial->Update();
  // A step of 0 counts as down, which is why three events give one up and two downs.
  for (double step : {1.0, 0.0, -1.0}) {
    MouseEventArgs wheel;
    wheel.wheel = step;
    axial->OnMouseWheel(wheel);
  }
  EXPECT_EQ(scene.area.ups, 1);
  EXPECT_EQ(scene.area.downs, 2);

  for (int h = 0; h < 5; ++h)
    EXPECT_TRUE(axial->HandleButton(static_cast<KeyControlBase::Handle>(h))->IsHidden());
  scene.Settings().AlignMode = true;
  axial->SetWidth(200);
  axial->SetHeight(100);
  axial->Update();
  // Top and left of each handle in the order of the Handle values. They fit handles of 32 x 32 in
  // a view of 200 x 100: 168 is 200 - 32, 68 is 100 - 32, and the centred ones sit at 84 and 34.
  const int expected[5][2] = {{0, 168}, {34, 0}, {34, 168}, {0, 84}, {68, 84}};
  for (int h = 0; h < 5; ++h) {
    const DragButton* handle = axial->HandleButton(static_cast<KeyControlBase::Handle>(h));
    EXPECT_FALSE(handle->IsHidden());
    EXPECT_EQ(const_cast<DragButton*>(handle)->GetTop(), expected[h][0]) << h;
    EXPECT_EQ(const_cast<DragButton*>(handle)->GetLeft(), expected[h][1]) << h;
  }
}

TEST_F(KeyViews, ThreeDWheelMovesByTheStepWithShiftAndFiveStepsWithoutWithinLimits) {
  KeyControl3D view(nullptr, "Key3D", 0, 0, kSize, kSize);
  view.SetScene(&scene);
  CurrentDrawSettings& settings = scene.Settings();
  settings.TranslateZ3DMin = 10;
  settings.TranslateZ3DMax = 20;
  settings.TranslateZ3D = 15;
  WindowState& window = Toolkit().Window;
  // Sends one wheel event and returns the resulting depth. The setting carries over between calls,
  // so the expectations below form one sequence and cannot be reordered: 15, 16, 11, then 6 held
  // at 10.
  const auto wheel = [&](double step, bool shift) {
    window.KeyState[platform::vk::kShift] = shift ? 0x80 : 0;
    MouseEventArgs event;
    event.x = event.y = 100;
    event.wheel = step;
    view.OnMouseWheel(event);
    EXPECT_TRUE(event.handled);
    return settings.TranslateZ3D;
  };
  EXPECT_FLOAT_EQ(wheel(1, true), 16);
  EXPECT_FLOAT_EQ(wheel(-1, false), 11);
  EXPECT_FLOAT_EQ(wheel(-1, false), 10);  // held at the minimum
  EXPECT_FLOAT_EQ(wheel(1, false), 15);
  EXPECT_FLOAT_EQ(wheel(1, false), 20);
  EXPECT_FLOAT_EQ(wheel(1, false), 20);  // held at the maximum
  window.KeyState[platform::vk::kShift] = 0;
}

// A button held over the 3D cell puts the ray caster at the reduced level, as in the main 3D view;
// without a body area in the scene the cell leaves the level alone.
TEST_F(KeyViews, ThreeDCellReducesTheRayCasterWhileAButtonIsHeld) {
  KeyControl3D view(nullptr, "Key3D", 0, 0, kSize, kSize);
  WindowState& window = Toolkit().Window;
  struct Case {
    bool scene, left, right;
    int32_t level;
  };
  // Differs from both levels the view can set here, so a level that was not written is recognised.
  constexpr int32_t kUntouched = 7;
  const Case cases[] = {
      {true, false, false, 1}, {true, true, false, 2},  {true, false, true, 2},
      {true, true, true, 2},   {false, true, false, kUntouched},
  };
  for (const Case& c : cases) {
    window.KeyState[platform::vk::kLButton] = c.left ? 0x80 : 0;
    window.KeyState[platform::vk::kRButton] = c.right ? 0x80 : 0;
    view.SetScene(c.scene ? &scene : nullptr);
    scene.Views().interactionLevel = kUntouched;
    view.UpdateInteractionLevel();
    EXPECT_EQ(scene.Views().interactionLevel, c.level) << c.scene << c.left << c.right;
  }
  window.KeyState[platform::vk::kLButton] = window.KeyState[platform::vk::kRButton] = 0;
}

}  // namespace
