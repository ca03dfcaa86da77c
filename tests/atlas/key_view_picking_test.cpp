// The key views' pointer handed to the body area: the axial view goes to the axial view's own
// handlers; the sagittal and coronal views find the structure in their cross-section, move the
// cursor and the depth, run the held-key clicks and the menu, and step their position with the
// wheel. A small hand-made area (100 x 80 x 10, slices 0 to 9, one unit thick).
#include <gtest/gtest.h>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlas/KeyViewInput.h"
#include "atlasviews/KeyViewPicking.h"
#include "atlas/ObjectStateRegistry.h"
#include "support/RecordingSceneActions.h"
#include "gui/MouseEventArgs.h"
#include "TenSliceArea.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr KeyOrientation kAllOrientations[] = {KeyOrientation::kAxial, KeyOrientation::kSagittal,
                                               KeyOrientation::kCoronal};

class KeyViewPicking : public testing::Test {
 protected:
  void SetUp() override {
    ObjectStateRegistry::Reset();
    scene_.SetActions(&actions_);
    MakeTenSliceArea(area_, settings_, scene_.Views());
    // Structure 51 on slice 4: the diamond around (20, 20) reaching 10 along each axis, shown on
    // the left.
    BezierObject* diamond = MakeOutline();
    diamond->Uid = 51;
    diamond->Layer = 1;
    diamond->Slice = 4;
    diamond->Points = {{20, 10}, {30, 20}, {20, 30}, {10, 20}};
    diamond->ComputeBounds(0, 1);
    structure_ = diamond->State = ObjectStateRegistry::GetOrCreate(51);
    structure_->Layer = 1;
    structure_->ShowLeft = true;
    structure_->AddOutline(diamond);
    area_.SliceRecords[4]->AddOutline(diamond);
    InstallKeyViewHandlers(scene_);
  }
  void TearDown() override {
    for (KeyOrientation o : kAllOrientations) KeyViewInputOf(o) = KeyViewInput{};
    DeleteAllOutlines();
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    ObjectStateRegistry::Reset();
  }
  // An event in body-area coordinates, as the key views hand it on.
  static MouseEventArgs At(double x, double y, double z) {
    MouseEventArgs event;
    event.x = x;
    event.y = y;
    event.z = z;
    return event;
  }
  // Runs a handler of the view on a fresh event; returns the event as the handler left it.
  MouseEventArgs Send(KeyViewInput::Handler KeyViewInput::*slot, KeyOrientation o,
                      MouseEventArgs event) {
    const KeyViewInput::Handler& handler = KeyViewInputOf(o).*slot;
    EXPECT_TRUE(handler) << "no handler installed";
    if (handler) handler(area_, event);
    return event;
  }

  RecordingSceneActions actions_;
  std::shared_ptr<CurrentDrawSettings> settings_ = std::make_shared<CurrentDrawSettings>();
  BodyArea area_;
  SceneOverArea scene_{area_, settings_};
  ObjectState* structure_ = nullptr;
};

TEST_F(KeyViewPicking, TheSceneInstallsTheHandlersAndTheAxialViewHoversLikeTheMainView) {
  for (KeyOrientation o : kAllOrientations) KeyViewInputOf(o) = KeyViewInput{};
  {
    Scene scene;
    for (KeyOrientation o : kAllOrientations) {
      EXPECT_TRUE(KeyViewInputOf(o).mouseMove && KeyViewInputOf(o).leftClick &&
                  KeyViewInputOf(o).rightClick);
      EXPECT_FALSE(KeyViewInputOf(o).drawSlice) << "the key views draw their own slices";
    }
  }
  InstallKeyViewHandlers(scene_);  // the handlers of a scene go with it
  const MouseEventArgs onto =
      Send(&KeyViewInput::mouseMove, KeyOrientation::kAxial, At(20, 20, 4.5));
  EXPECT_TRUE(onto.handled);
  EXPECT_TRUE(structure_->Highlighted);
  const MouseEventArgs off =
      Send(&KeyViewInput::mouseMove, KeyOrientation::kAxial, At(60, 60, 4.5));
  EXPECT_FALSE(off.handled);
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 0);
}

// The cut through x 18 (sagittal) or y 18 (coronal) crosses the diamond from 12 to 28 on the row
// of slice 4, drawn from depth 3.5 to 4.5. (along: the point on the view's plane across it.)
TEST_F(KeyViewPicking, HoverInTheCutsHighlightsTheStructureUnderThePointer) {
  area_.Cursor[0] = area_.Cursor[1] = 18;
  const struct {
    KeyOrientation view;
    double along, depth;
    bool found;
  } cases[] = {
      {KeyOrientation::kSagittal, 20, 4.2, true},  {KeyOrientation::kSagittal, 20, 3.6, true},
      {KeyOrientation::kSagittal, 50, 4.2, false},  // beside it
      {KeyOrientation::kSagittal, 20, 6.0, false},  // another slice's row
      {KeyOrientation::kCoronal, 25, 4.0, true},   {KeyOrientation::kCoronal, 30, 4.0, false},
  };
  for (const auto& c : cases) {
    const bool sagittal = c.view == KeyOrientation::kSagittal;
    // The views hand on the position of their plane; the handler puts it back in any case.
    const MouseEventArgs event = sagittal ? At(-1, c.along, c.depth) : At(c.along, -1, c.depth);
    const MouseEventArgs left = Send(&KeyViewInput::mouseMove, c.view, event);
    EXPECT_EQ(structure_->Highlighted, c.found) << c.along << ", " << c.depth;
    EXPECT_EQ(left.handled, c.found);
    EXPECT_EQ(area_.HoverPoint[sagittal ? 1 : 0], c.along);
    EXPECT_EQ(area_.HoverPoint[sagittal ? 0 : 1], 18);
    EXPECT_EQ(area_.HoverPoint[2], c.depth);
    EXPECT_EQ(area_.Cursor[2], 4.5) << "hovering leaves the depth";
  }
}

TEST_F(KeyViewPicking, ClicksInTheCutsMoveTheCursorAndRunTheHeldKeyActions) {
  area_.Cursor[0] = 18;
  // No key held: the cursor moves to the point, nothing else changes.
  MouseEventArgs plain = Send(&KeyViewInput::leftClick, KeyOrientation::kSagittal, At(18, 25, 4.1));
  EXPECT_EQ(area_.Cursor[1], 25);
  EXPECT_EQ(area_.Cursor[2], 4.1);
  EXPECT_TRUE(structure_->ShowLeft);
  EXPECT_FALSE(plain.handled);

  // Shift on the structure: its side at the point (left of the midline) toggles.
  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  MouseEventArgs shift = Send(&KeyViewInput::leftClick, KeyOrientation::kSagittal, At(18, 25, 4.1));
  EXPECT_FALSE(structure_->ShowLeft);
  EXPECT_TRUE(shift.handled);
  EXPECT_EQ(area_.Cursor[2], 4.1) << "a structure hit keeps the depth";

  // Shift beside every structure: the depth moves to the centre of the slice at the point (the
  // slice at depth 6.9 is 6: (6.9 - 0.5) truncated).
  Send(&KeyViewInput::leftClick, KeyOrientation::kSagittal, At(18, 60, 6.9));
  EXPECT_EQ(area_.Cursor[1], 60);
  EXPECT_EQ(area_.Cursor[2], 6.5);
  EXPECT_EQ(area_.CurrentSliceNumber(), 6);

  // A point-pick callback gets the cursor point and takes the click.
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  static double picked[3];
  area_.PointPick.Set(
      [](void*, double x, double y, double z) { picked[0] = x, picked[1] = y, picked[2] = z; },
      nullptr);
  MouseEventArgs pick = Send(&KeyViewInput::leftClick, KeyOrientation::kCoronal, At(12, 0, 2.25));
  EXPECT_TRUE(pick.handled);
  EXPECT_EQ(picked[0], 12);
  EXPECT_EQ(picked[1], 60) << "the coronal view's position";
  EXPECT_EQ(picked[2], 2.25);
}

TEST_F(KeyViewPicking, RightClicksOpenTheMenuOfTheStructureInTheCut) {
  area_.Cursor[1] = 18;
  const std::vector<ObjectState*>& menus = actions_.menus;
  MouseEventArgs on = Send(&KeyViewInput::rightClick, KeyOrientation::kCoronal, At(15, 0, 4.0));
  EXPECT_EQ(menus, std::vector<ObjectState*>{structure_});
  EXPECT_TRUE(on.handled);
  MouseEventArgs beside = Send(&KeyViewInput::rightClick, KeyOrientation::kCoronal, At(70, 0, 4.0));
  EXPECT_EQ(menus.size(), 1u) << "no menu beside the structure";
  EXPECT_TRUE(beside.handled);
}

TEST_F(KeyViewPicking, TheWheelStepsTheViewsPositionByOneUnit) {
  area_.Cursor[0] = 20, area_.Cursor[1] = 30;
  const int32_t changes = ObjectStateRegistry::DisplayChangeCount();
  MouseEventArgs up;
  up.wheel = 1;
  EXPECT_TRUE(Send(&KeyViewInput::wheel, KeyOrientation::kSagittal, up).handled);
  MouseEventArgs down;
  down.wheel = -1;
  Send(&KeyViewInput::wheel, KeyOrientation::kCoronal, down);
  Send(&KeyViewInput::wheel, KeyOrientation::kCoronal, MouseEventArgs{});  // 0 steps down too
  EXPECT_EQ(area_.Cursor[0], 21);
  EXPECT_EQ(area_.Cursor[1], 28);
  EXPECT_EQ(ObjectStateRegistry::DisplayChangeCount(), changes + 3);
}

// The handlers act for the scene that installed them: when it goes, its handlers go with it and a
// handler another owner put in a slot stays.
TEST_F(KeyViewPicking, AScenesHandlersGoWithItAndOthersStay) {
  int others = 0;
  {
    Scene gone;
    KeyViewInputOf(KeyOrientation::kSagittal).wheel = [&](BodyArea&, MouseEventArgs&) {
      ++others;
    };
  }
  for (KeyOrientation o : kAllOrientations)
    EXPECT_FALSE(KeyViewInputOf(o).mouseMove || KeyViewInputOf(o).leftClick ||
                 KeyViewInputOf(o).rightClick)
        << static_cast<int>(o);
  EXPECT_FALSE(KeyViewInputOf(KeyOrientation::kCoronal).wheel);
  Send(&KeyViewInput::wheel, KeyOrientation::kSagittal, MouseEventArgs{});
  EXPECT_EQ(others, 1);

  {
    Scene other;                     // installs its own handlers
    InstallKeyViewHandlers(scene_);  // and the fixture's scene its own over them
  }
  EXPECT_TRUE(KeyViewInputOf(KeyOrientation::kAxial).mouseMove) << "another scene's stay";
  EXPECT_TRUE(Send(&KeyViewInput::wheel, KeyOrientation::kCoronal, MouseEventArgs{}).handled);
}

}  // namespace
