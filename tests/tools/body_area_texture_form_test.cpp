// The "3D View" form without a window: its one stretched control and its edges, the scene's
// whole-window 3D view left out exactly while the form is shown, the control's update that keeps
// the view centred and plain, and the wheel that moves the view nearer or farther.
// Window 800 x 600; DefaultFont DejaVu Sans Mono.
#include <gtest/gtest.h>

#include <algorithm>

#include "atlasviews/Scene3DViewHolder.h"
#include "gui/MouseEventArgs.h"
#include "gui/PictureButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/ScopedGuiState.h"
#include "tools/BodyAreaTextureControl.h"
#include "tools/BodyAreaTextureForm.h"
#include "tools/SceneWithSettings.h"

namespace body_area_texture_form_test {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class BodyAreaTextureFormTest : public testing::Test {
 protected:
  BodyAreaTextureFormTest() { form_.SetScene(&scene_); }
  ~BodyAreaTextureFormTest() override {
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
  }

  // A wheel event in the form's space at the control's top-left inside corner, or beside the form.
  MouseEventArgs Wheel(double step, bool inside = true) {
    MouseEventArgs event;
    BodyAreaTextureControl& view = form_.View();
    event.x = inside ? view.GetLeft() + 2 : view.Right() + 20;
    event.y = view.GetTop() + 2;
    event.wheel = step;
    return event;
  }

  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  SceneWithSettings scene_;
  BodyAreaTextureForm form_{&root_, "BodyAreaTextureForm", 40, 0, 512, 512, true};
};

TEST_F(BodyAreaTextureFormTest, OneStretchedViewFillsTheResizableForm) {
  EXPECT_EQ(form_.Text(), "3D View");
  EXPECT_TRUE(form_.IsHidden());
  ASSERT_NE(form_.CloseBox(), nullptr);
  EXPECT_EQ(form_.View().Name(), "TextureControl");
  EXPECT_EQ(form_.View().GetParent(), &form_);
  EXPECT_EQ(form_.GetWidth(), 512);
  EXPECT_EQ(form_.GetHeight(), 512);
  EXPECT_EQ(form_.View().GetWidth(), 512 - 2 * 7);
  EXPECT_EQ(form_.View().GetHeight(), 512 - 2 * 7 - 24);

  // Dragged smaller, the form keeps a view of 256 x 256 (the resize lays it out with margins of
  // 10).
  form_.SetWidth(100);
  form_.SetHeight(100);
  form_.Layout(10, 10);
  EXPECT_EQ(form_.View().GetWidth(), 256);
  EXPECT_EQ(form_.View().GetHeight(), 256);
}

TEST_F(BodyAreaTextureFormTest, TheSceneLeavesOutItsWindowViewExactlyWhileTheFormIsShown) {
  EXPECT_EQ(Scene3DViewHolder(), &form_);
  EXPECT_FALSE(Scene3DViewHeld());
  form_.Show();
  EXPECT_TRUE(Scene3DViewHeld());
  form_.OnChildActivated(form_.CloseBox());
  EXPECT_FALSE(Scene3DViewHeld());
  {
    BodyAreaTextureForm second(&root_, "Second", 0, 0, 300, 300, true);
    second.SetScene(&scene_);
    EXPECT_EQ(Scene3DViewHolder(), &second);
  }
  EXPECT_EQ(Scene3DViewHolder(), nullptr) << "a form that goes takes itself out";
}

// While shown, every frame undoes a 3D pan, free navigation and the automatic spin made elsewhere;
// while hidden nothing is touched.
TEST_F(BodyAreaTextureFormTest, WhileShownEachFrameCentresThePlainView) {
  CurrentDrawSettings& settings = scene_.Settings();
  const auto disturb = [&] {
    settings.TranslateX3D = 12;
    settings.TranslateY3D = -3;
    settings.EnabledSpin = true;
    scene_.SceneCameraRecord().free_mode = true;
  };
  disturb();
  root_.Update();
  EXPECT_EQ(settings.TranslateX3D, 12) << "hidden: left alone";
  form_.Show();
  root_.Update();
  EXPECT_EQ(settings.TranslateX3D, 0);
  EXPECT_EQ(settings.TranslateY3D, 0);
  EXPECT_FALSE(settings.EnabledSpin);
  EXPECT_FALSE(scene_.SceneCameraRecord().free_mode);
  disturb();
  root_.Update();
  EXPECT_EQ(settings.TranslateX3D, 0);
}

// wheel step, Shift, 2D view on, pointer inside -> TranslateZ3D from 1.0, handled
TEST_F(BodyAreaTextureFormTest, TheWheelMovesTheViewWithinItsLimits) {
  const struct {
    double step;
    bool shift, enabled2D, inside;
    float expected;
    bool handled;
  } cases[] = {
      {+1, false, true, true, 4.0f, true},  // 1 + 5, limited to the maximum
      {+1, true, true, true, 2.0f, true},   // the fine step
      {-1, true, true, true, 0.25f, true},  // 1 - 1, limited to the minimum
      {-0.1, true, true, true, 0.9f, true},
      {+1, false, false, true, 1.0f, true},   // without the 2D view only taken
      {+1, false, true, false, 1.0f, false},  // beside the view: not its event
  };
  for (const auto& c : cases) {
    scene_.Settings().TranslateZ3D = 1.0f;
    scene_.Settings().Enabled2D = c.enabled2D;
    Toolkit().Window.KeyState[platform::vk::kShift] = c.shift ? 0x80 : 0;
    MouseEventArgs event = Wheel(c.step, c.inside);
    form_.View().OnMouseWheel(event);
    EXPECT_FLOAT_EQ(scene_.Settings().TranslateZ3D, c.expected) << c.step << " shift " << c.shift;
    EXPECT_EQ(event.handled, c.handled);
  }
  MouseEventArgs taken = Wheel(+1);
  taken.handled = true;
  scene_.Settings().Enabled2D = true;
  form_.View().OnMouseWheel(taken);
  EXPECT_FLOAT_EQ(scene_.Settings().TranslateZ3D, 1.0f) << "an event already handled is left alone";
}

}  // namespace

}  // namespace body_area_texture_form_test
