// The axial view's frame preparation and pointer rules on a small hand-made area (100 x 80 x 10,
// slices 0 to 9, one unit thick): view matrices, the alignment scale's floor, the spin, hover,
// held-key clicks, the wheel, and the model picks along a segment.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "TenSliceArea.h"
#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/ElementWriter.h"
#include "atlasviews/BodyArea3DView.h"
#include "atlasviews/BodyAreaPicking.h"
#include "atlasviews/BodyAreaUpdate.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"
#include "atlasviews/StructureClick.h"
#include "gui/Button.h"
#include "gui/ColorForm.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "gui/log_tail.h"
#include "platform/VirtualKeys.h"
#include "support/RecordingSceneActions.h"

namespace slice_view_interaction_test {

namespace {

BezierObject* Square(SliceRecord& record, int32_t uid, int32_t layer, float x0, float y0, float side) {
  return AddSquareOutline(record, uid, layer, x0, y0, side);
}

class SliceViewInteraction : public testing::Test {
 protected:
  void SetUp() override {
    ObjectStateRegistry::Reset();
    scene_.SetActions(&actions_);
    MakeTenSliceArea(area_, settings_, scene_.Views());
  }
  void TearDown() override {
    DeleteAllOutlines();
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    ObjectStateRegistry::Reset();
  }
  SliceRecord& Record() { return *area_.SliceRecords[4]; }
  static void Hold(int key) { Toolkit().Window.KeyState[key] = 0x80; }
  static MouseEventArgs At(double x, double y) {
    MouseEventArgs event;
    event.x = x;
    event.y = y;
    return event;
  }

  RecordingSceneActions actions_;
  std::shared_ptr<CurrentDrawSettings> settings_ = std::make_shared<CurrentDrawSettings>();
  BodyArea area_;
  SceneOverArea scene_{area_, settings_};
};

TEST_F(SliceViewInteraction, TheViewMatrixMirrorsForTheReversedAndTheProneTable) {
  settings_->Zoom2D = 2;
  const struct {
    bool reverse, prone;
    glm::dvec4 corner;  // where (0, 0) lands: mirrored about the centre (50, 40)
  } cases[] = {{false, false, {-50, -40, 0, 1}}, {true, false, {150, -40, 0, 1}},
               {false, true, {-50, 120, 0, 1}}, {true, true, {150, 120, 0, 1}}};
  for (const auto& c : cases) {
    settings_->ReverseLeftRight = c.reverse;
    settings_->DrawProne = c.prone;
    UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 0, false);
    const glm::dvec4 corner = area_.View2D * glm::dvec4(0, 0, 0, 1);
    EXPECT_NEAR(corner.x, c.corner.x, 1e-9) << c.reverse << c.prone;
    EXPECT_NEAR(corner.y, c.corner.y, 1e-9) << c.reverse << c.prone;
  }
  settings_->Rotate2DDegrees = 90;
  UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 0, false);
  const glm::dvec4 turned = area_.Rotation2D * glm::dvec4(50 + 10, 40, 0, 1);
  EXPECT_NEAR(turned.x, 50, 1e-9);
  EXPECT_NEAR(turned.y, 50, 1e-9);
}

// The fit used to pan as if the view zoomed about the origin, while it zooms about the slice's
// centre: the fitted slice hung off the free space. Now it fills the space from its corner.
TEST_F(SliceViewInteraction, TheFitPutsTheSliceIntoTheFreeSpaceWhateverTheMirrors) {
  const struct {
    int32_t left, top, right, bottom;
    bool reverse, prone;
    double width, height;  // of the slice on screen: the 100 x 80 area times the fitted zoom
  } cases[] = {
      {200, 30, 1280, 1024, false, false, 1080, 864},  // the width decides (10.8 < 12.425)
      {200, 30, 1280, 1024, true, true, 1080, 864},    // mirrored about the centre, same place
      {0, 0, 1000, 400, false, true, 500, 400},         // the height decides (5 < 10)
  };
  for (const auto& c : cases) {
    settings_->ReverseLeftRight = c.reverse;
    settings_->DrawProne = c.prone;
    area_.Fit2DView(*settings_, c.left, c.top, c.right, c.bottom);
    UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 0, false);
    const glm::dmat4 view =
        glm::translate(glm::dmat4(1.0), glm::dvec3(settings_->TranslateX2D, settings_->TranslateY2D, 0)) *
        area_.View2D * area_.Rotation2D;
    const glm::dvec4 a = view * glm::dvec4(0, 0, 0, 1), b = view * glm::dvec4(100, 80, 0, 1);
    EXPECT_NEAR(std::min(a.x, b.x), c.left, 1e-3) << c.right << c.reverse;
    EXPECT_NEAR(std::min(a.y, b.y), c.top, 1e-3) << c.right << c.prone;
    EXPECT_NEAR(std::fabs(b.x - a.x), c.width, 1e-3) << c.right;
    EXPECT_NEAR(std::fabs(b.y - a.y), c.height, 1e-3) << c.right;
  }
  const float zoom = settings_->Zoom2D;
  const double pan = settings_->TranslateX2D;
  BodyArea flat;
  flat.ScaleX = 0;
  flat.Fit2DView(*settings_, 0, 0, 100, 100);
  EXPECT_EQ(settings_->Zoom2D, zoom) << "a slice without an extent keeps the view";
  EXPECT_EQ(settings_->TranslateX2D, pan);
}

TEST_F(SliceViewInteraction, AlignmentScalesNearZeroKeepTheirSignAtTheFloor) {
  area_.AlignScale[0] = 0;
  area_.AlignScale[1] = -1e-9;
  area_.AlignScale[2] = 0.5;
  UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 0, false);
  EXPECT_EQ(area_.AlignScale[0], 1.1920928955078125e-07);
  EXPECT_EQ(area_.AlignScale[1], -1.1920928955078125e-07);
  EXPECT_EQ(area_.AlignScale[2], 0.5);
}

TEST_F(SliceViewInteraction, TheSpinTurnsTwentyDegreesASecond) {
  settings_->EnabledSpin = true;
  const double start = settings_->Rotate3DHorizontalDegrees;
  UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 1000,
                      false);  // the set-up's frame at 0 started the clock
  EXPECT_DOUBLE_EQ(settings_->Rotate3DHorizontalDegrees, start + 20);
  UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 1500, false);
  EXPECT_DOUBLE_EQ(settings_->Rotate3DHorizontalDegrees, start + 30);
  settings_->EnabledSpin = false;
  UpdateBodyAreaFrame(area_, scene_.Views(), settings_.get(), 3000, false);
  EXPECT_DOUBLE_EQ(settings_->Rotate3DHorizontalDegrees, start + 30);
}

TEST_F(SliceViewInteraction, HoverHighlightsExactlyTheOneStructureUnderThePointer) {
  Square(Record(), 11, 1, 10, 10, 20)->State->ShowLeft = true;
  Square(Record(), 12, 1, 60, 10, 20)->State->ShowRight = true;
  MouseEventArgs onto = At(20, 20);
  OnAxialMouseMove(scene_, area_, onto);
  EXPECT_TRUE(onto.handled);
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 1);
  EXPECT_TRUE(ObjectStateRegistry::GetOrCreate(11)->Highlighted);

  MouseEventArgs off = At(45, 60);
  OnAxialMouseMove(scene_, area_, off);
  EXPECT_FALSE(off.handled);
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 0);
}

// Held keys on a click on a structure shown on both sides, straddling the midline (x 50).
TEST_F(SliceViewInteraction, HeldKeysDecideWhatAClickOnAStructureDoes) {
  ObjectState* state = Square(Record(), 21, 1, 30, 10, 40)->State;
  const struct {
    std::vector<int> keys;
    double x;
    bool left, right;
    bool logged;
  } cases[] = {
      {{}, 40, true, true, false},                                   // consumed, nothing else
      {{platform::vk::kShift}, 50, false, true, true},               // on the midline: left
      {{platform::vk::kShift}, 60, true, false, true},               // right of it
      {{platform::vk::kShift, platform::vk::kControl}, 40, true, true, true},  // only the log
  };
  for (const auto& c : cases) {
    state->ShowLeft = state->ShowRight = true;
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    for (int key : c.keys) Hold(key);
    LogTail log;
    MouseEventArgs click = At(c.x, 20);
    OnAxialLeftClick(scene_, area_, click);
    EXPECT_TRUE(click.handled) << c.x;
    EXPECT_EQ(state->ShowLeft, c.left) << c.keys.size() << " keys at " << c.x;
    EXPECT_EQ(state->ShowRight, c.right) << c.keys.size() << " keys at " << c.x;
    EXPECT_EQ(log.Contains("Object Clicked (x="), c.logged) << log.Text();
  }
}

// The slice keys reach the scene only when it holds the keyboard focus, which a click on its view
// gives it, on a structure or beside one.
TEST_F(SliceViewInteraction, AClickOnTheViewGivesTheSceneTheKeyboardFocus) {
  Square(Record(), 23, 1, 10, 10, 20)->State->ShowLeft = true;
  for (const double x : {20.0, 80.0}) {
    SetKeyboardFocus(nullptr);
    MouseEventArgs click = At(x, 20);
    OnAxialLeftClick(scene_, area_, click);
    EXPECT_EQ(Toolkit().KeyboardFocus, &scene_) << x;
  }
  SetKeyboardFocus(nullptr);
}

// Alt alone opens the picker on the structure's colour (when there is a picker), and "Save" gives
// the structure the chosen colour.
TEST_F(SliceViewInteraction, AltClickPicksTheStructuresColour) {
  ObjectState* state = Square(Record(), 24, 1, 10, 10, 20)->State;
  state->ShowLeft = true;
  state->Color = {10, 20, 30, 255};
  Hold(platform::vk::kMenu);
  MouseEventArgs without_picker = At(20, 20);
  OnAxialLeftClick(scene_, area_, without_picker);
  EXPECT_TRUE(without_picker.handled) << "the click is still the structure's";

  ColorForm picker(nullptr, "ColorForm", 250, 250, 350, 250);
  TheColorForm() = &picker;
  MouseEventArgs click = At(20, 20);
  OnAxialLeftClick(scene_, area_, click);
  ASSERT_FALSE(picker.IsHidden());
  ASSERT_NE(picker.Target(), nullptr);
  EXPECT_EQ(*picker.Target(), (ColorRGBA{10, 20, 30, 255}));
  picker.ApplyColor({200, 100, 50, 255});
  picker.OnChildActivated(&picker.OkButton());
  EXPECT_EQ(state->Color, (Rgba{200, 100, 50, 255}));
  TheColorForm() = nullptr;
}

TEST_F(SliceViewInteraction, HiddenStructuresAnswerOnlyInLayerZero) {
  Square(Record(), 31, 0, 10, 10, 20);
  Square(Record(), 32, 2, 60, 10, 20);
  MouseEventArgs layer_zero = At(20, 20);
  OnAxialLeftClick(scene_, area_, layer_zero);
  EXPECT_TRUE(layer_zero.handled) << "a hidden structure of layer 0 is hit";
  MouseEventArgs layer_two = At(70, 20);
  OnAxialLeftClick(scene_, area_, layer_two);
  EXPECT_FALSE(layer_two.handled) << "a hidden structure of layer 2 is not";
}

TEST_F(SliceViewInteraction, TheWheelZoomsAndTurnsWithinItsLimits) {
  const struct {
    std::vector<int> keys;
    double wheel;
    float zoom_before;
    double degrees_before;
    float zoom_after;
    double degrees_after;
  } cases[] = {
      {{}, 1, 30, 0, 32, 0},                                                    // 36 clamped
      {{}, -1, 0.55f, 0, 0.5f, 0},                                              // 0.44 clamped
      {{platform::vk::kShift}, 1, 5, 0, 5.2f, 0},                               // a fifth of a step
      {{platform::vk::kControl, platform::vk::kShift}, 1, 1, 89.5, 1, 90},      // 94.5 clamped
      {{platform::vk::kControl}, -1, 1, -89.5, 1, -90},
  };
  for (const auto& c : cases) {
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    for (int key : c.keys) Hold(key);
    settings_->Zoom2D = c.zoom_before;
    settings_->Rotate2DDegrees = c.degrees_before;
    MouseEventArgs wheel = At(0, 0);
    wheel.wheel = c.wheel;
    OnAxialMouseWheel(scene_, area_, wheel);
    EXPECT_TRUE(wheel.handled);
    EXPECT_FLOAT_EQ(settings_->Zoom2D, c.zoom_after) << c.zoom_before;
    EXPECT_DOUBLE_EQ(settings_->Rotate2DDegrees, c.degrees_after) << c.degrees_before;
  }
}

// The sagittal cut is rebuilt when its position or a counter moves, never otherwise (with or
// without a scan); the crossing search finds a structure's run and never the reference structure.
TEST_F(SliceViewInteraction, TheCutsAreRebuiltOnlyWhenTheirKeyChanges) {
  Square(Record(), 51, 1, 10, 10, 20)->State->ShowLeft = true;
  BezierObject* reference = Square(Record(), SliceRecord::kReferenceUid, 1, 15, 40, 20);
  reference->State->ShowLeft = reference->State->ShowRight = true;

  area_.UpdateSagittalCut(20);
  EXPECT_EQ(area_.SagittalCut.builds, 1);
  ASSERT_EQ(area_.SagittalCut.entries.size(), 2u) << "the structure and the reference";
  ASSERT_FALSE(area_.SagittalCut.entries[0].runs.empty());
  EXPECT_EQ(area_.SagittalCut.entries[0].runs[0], (std::array<float, 4>{10, 0, 30, 0}));
  area_.UpdateSagittalCut(20);
  EXPECT_EQ(area_.SagittalCut.builds, 1) << "nothing changed";

  ObjectStateRegistry::Highlight(ObjectStateRegistry::GetOrCreate(51), false, actions_);
  area_.UpdateSagittalCut(20);
  EXPECT_EQ(area_.SagittalCut.builds, 2) << "the highlight moved the display counter";
  area_.UpdateSagittalCut(21);
  EXPECT_EQ(area_.SagittalCut.builds, 3) << "the position moved";
  SetObjectVisibility(ObjectStateRegistry::GetOrCreate(51), true, true, true, true);
  area_.UpdateSagittalCut(21);
  EXPECT_EQ(area_.SagittalCut.builds, 4) << "the visibility counter moved";
  area_.UpdateSagittalCut(20);

  EXPECT_EQ(BodyArea::FindCrossing(area_.SagittalCut, 20, 0), ObjectStateRegistry::GetOrCreate(51));
  EXPECT_EQ(BodyArea::FindCrossing(area_.SagittalCut, 30, 0), nullptr) << "the run's end is outside";
  EXPECT_EQ(BodyArea::FindCrossing(area_.SagittalCut, 20, 1), nullptr) << "another row";
  EXPECT_EQ(BodyArea::FindCrossing(area_.SagittalCut, 50, 0), nullptr) << "the reference structure is skipped";
}

// A cut kept its runs after the outlines it was made from changed (a model attached to the
// structure empties its outlines), so the key views still found the structure there. An outline
// change now makes the cut again.
TEST_F(SliceViewInteraction, TheCutsAreRemadeWhenTheOutlinesChange) {
  Square(Record(), 51, 1, 10, 10, 20)->State->ShowLeft = true;
  area_.UpdateSagittalCut(20);
  ASSERT_EQ(BodyArea::FindCrossing(area_.SagittalCut, 20, 0), ObjectStateRegistry::GetOrCreate(51));
  const atlasgen::ElementModel box = atlasgen::BoxModel(51, {10, 10, 0}, {30, 30, 1});
  ObjectStateRegistry::GetOrCreate(51)->AttachModel(std::make_shared<ComplexObject>(box.text.data(), box.text.size()));
  area_.UpdateSagittalCut(20);
  EXPECT_EQ(area_.SagittalCut.builds, 2);
  EXPECT_EQ(BodyArea::FindCrossing(area_.SagittalCut, 20, 0), nullptr);
}

// Two boxes on the view ray along z, and a third beside them: the nearest one is picked; of two
// at the same distance, the earlier in the model list.
TEST_F(SliceViewInteraction, TheModelPickTakesTheNearestHitAndTheEarlierOfTwoEqualOnes) {
  const auto attach = [](int32_t uid, std::array<double, 3> lo, std::array<double, 3> hi) {
    const atlasgen::ElementModel box = atlasgen::BoxModel(uid, lo, hi);
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    state->AttachModel(std::make_shared<ComplexObject>(box.text.data(), box.text.size()));
    state->ShowLeft = true;
    ScopedLock hold(ObjectStateRegistry::Lock());
    ObjectStateRegistry::ModelStates().push_back(state);
    return state;
  };
  ObjectState* far = attach(41, {0, 0, -10}, {10, 10, -5});
  ObjectState* near = attach(42, {0, 0, 0}, {10, 10, 5});
  glm::dvec3 hit;
  EXPECT_EQ(ObjectStateRegistry::NearestModelHit({5, 5, 50}, {5, 5, -50}, hit), near);
  EXPECT_NEAR(hit.z, 5, 1e-6);
  EXPECT_EQ(ObjectStateRegistry::NearestModelHit({5, 5, -50}, {5, 5, 50}, hit), far);

  ObjectState* twin = attach(43, {0, 0, 0}, {10, 10, 5});  // the same box, later in the list
  EXPECT_EQ(ObjectStateRegistry::NearestModelHit({5, 5, 50}, {5, 5, -50}, hit), near);
  twin->ShowLeft = false;
  near->ShowLeft = false;
  EXPECT_EQ(ObjectStateRegistry::NearestModelHit({5, 5, 50}, {5, 5, -50}, hit), far) << "hidden ones skipped";
  EXPECT_EQ(ObjectStateRegistry::NearestModelHit({0, 0, 0}, {0, 0, 0}, hit), nullptr) << "a failed unprojection";

  // A short segment wholly inside a closed model crosses it.
  ScopedLock hold(ObjectStateRegistry::Lock());
  ObjectStateRegistry::LayerLists().assign(2, {});
  ObjectStateRegistry::LayerLists()[1].push_back(near);
  EXPECT_EQ(ObjectStateRegistry::StructuresHitBySegment(1, {5, 5, 2}, {5, 5, 3}),
            std::vector<ObjectState*>{near});
  EXPECT_TRUE(ObjectStateRegistry::StructuresHitBySegment(7, {5, 5, 2}, {5, 5, 3}).empty());
}

}  // namespace

namespace {

// A right drag in the 3D view did nothing but reach segmentation: the view could not be turned or
// panned with the mouse. Now it turns the view's angles, pans with Shift and Ctrl, and turns the
// free camera, by the rules in BodyArea3DView.cpp.
TEST_F(SliceViewInteraction, ARightDragTurnsOrPansTheThreeDView) {
  area_.LargestExtent = 100;
  const struct {
    const char* name;
    std::vector<int> keys;
    bool clamp;
    double dx, dy, vertical_before, translate_before;
    double vertical_after, horizontal_after, x_after, y_after;
  } cases[] = {
      {"turns", {}, true, 10, 4, 30, 0, 32, 35, 0, 0},
      {"clamped below the pole", {}, true, -6, 10, 88, 0, 89, 27, 0, 0},
      {"over the pole: upside down", {}, false, 10, 20, 85, 0, 95, 25, 0, 0},
      {"past 270 wraps to -85, upright again", {}, false, 10, 20, 265, 0, -85, 35, 0, 0},
      {"Shift alone turns", {platform::vk::kShift}, true, 10, 4, 30, 0, 32, 35, 0, 0},
      {"Shift and Ctrl pan",
       {platform::vk::kShift, platform::vk::kControl},
       true,
       10,
       4,
       30,
       0,
       30,
       30,
       20,
       -8},
      {"the pan stays within the extent",
       {platform::vk::kShift, platform::vk::kControl},
       true,
       30,
       -30,
       30,
       90,
       30,
       30,
       100,
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    for (int key : c.keys) Hold(key);
    settings_->ClampRotate3DVerticalDegrees = c.clamp;
    settings_->Rotate3DVerticalDegrees = c.vertical_before;
    settings_->Rotate3DHorizontalDegrees = 30;
    settings_->TranslateX3D = settings_->TranslateY3D = c.translate_before;
    MouseEventArgs drag = At(0, 0);
    drag.dx = c.dx;
    drag.dy = c.dy;
    OnRotateDrag(scene_, area_, drag);
    EXPECT_TRUE(drag.handled);
    EXPECT_DOUBLE_EQ(settings_->Rotate3DVerticalDegrees, c.vertical_after);
    EXPECT_DOUBLE_EQ(settings_->Rotate3DHorizontalDegrees, c.horizontal_after);
    EXPECT_DOUBLE_EQ(settings_->TranslateX3D, c.x_after);
    EXPECT_DOUBLE_EQ(settings_->TranslateY3D, c.y_after);
  }
  // An event already handled is left alone.
  MouseEventArgs taken = At(0, 0);
  taken.dx = 10;
  taken.handled = true;
  const double before = settings_->Rotate3DHorizontalDegrees;
  OnRotateDrag(scene_, area_, taken);
  EXPECT_EQ(settings_->Rotate3DHorizontalDegrees, before);
}

TEST_F(SliceViewInteraction, ARightDragTurnsTheFreeCameraByItsTurnMode) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    auto camera = std::make_shared<Camera>();
    camera->free_mode = true;
    camera->turn_mode = mode;
    scene_.SetCamera(camera);
    Camera expected;
    expected.turn_mode = mode;
    if (mode == 0)
      expected.TurnYawPitch(static_cast<float>(0.4), static_cast<float>(1.0));
    else
      expected.TurnAngles(static_cast<float>(1.0), static_cast<float>(0.4), 0);
    expected.UpdateViewMatrix();
    settings_->Rotate3DHorizontalDegrees = 30;
    MouseEventArgs drag = At(0, 0);
    drag.dx = 10;
    drag.dy = 4;
    OnRotateDrag(scene_, area_, drag);
    EXPECT_TRUE(drag.handled);
    EXPECT_EQ(settings_->Rotate3DHorizontalDegrees, 30) << "the settings' angles stay";
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(camera->orientation[i], expected.orientation[i], 1e-12);
    EXPECT_NE(camera->view_matrix, glm::dmat4(1.0)) << "the view matrix follows the turn";
  }
  scene_.SetCamera(nullptr);
}

}  // namespace

}  // namespace slice_view_interaction_test
