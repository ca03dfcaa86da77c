// The lighting, matrix and 3D view forms drawn with their real controls and used through the
// window's input: a light slider's handle sits at the scene's light and a click on its track sets
// the light; numbers typed into the matrix form are saved and drawn; the 3D view of the generated
// area 5 is drawn inside the "3D View" form while the scene leaves out its own, and a right drag
// on it turns it. Each frame is kept
// as a PNG in the folder the test program started in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "atlas/BodyArea.h"
#include "gui/Button.h"
#include "gui/MouseEventArgs.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/BodyAreaTextureControl.h"
#include "tools/BodyAreaTextureForm.h"
#include "tools/LightingForm.h"
#include "tools/MatrixForm.h"
#include "tools/SceneWithSettings.h"
#include "tools/gl/AreaFiveScene.h"

namespace tool_forms_render_test {

namespace {

// The window row of a control's top edge, from the top.
int ScreenTop(Control& control) { return Toolkit().Window.Height - control.ScreenTopGL(); }

class ToolFormsRender : public GLTestFixture {
 protected:
  // Each frame: the update pass, then the drawing, kept as "<Suite>.<Test>.<n>.png".
  void Frame() {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kToolsTestOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + ".png");
  }
  // The centre of the bright blue handle on the slider's middle row; -1 when none is drawn.
  int HandleCentreX(Slider& slider) const {
    const int row = ScreenTop(slider) + slider.GetHeight() / 2;
    int first = -1, last = -1;
    for (int x = slider.ScreenLeft(); x < slider.ScreenLeft() + slider.GetWidth(); ++x) {
      const ColorRGBA p = PixelAt(x, row);
      if (p.b > 140 && p.r > 90) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return first < 0 ? -1 : (first + last) / 2;
  }
  static void Click(Control& control, double fraction) {
    ScriptedInput input;
    input.LeftClickAt(control.ScreenLeft() + static_cast<int>(control.GetWidth() * fraction),
                      ScreenTop(control) + control.GetHeight() / 2);
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  SceneWithSettings scene_;
  int frames_ = 0;
};

TEST_F(ToolFormsRender, ALightSliderShowsTheLightAndAClickOnItSetsIt) {
  LightingForm form(&root_, "LightingForm", 10, 10, 300, 100, true);
  form.SetScene(&scene_);
  form.Show();
  Frame();
  // The slider caps are 18 pixels long: the handle's centre lies (int)((width - 18) x position)
  // + 11 pixels from the slider's left edge.
  Slider& ambience = form.AmbienceSlider();
  const int track = ambience.GetWidth() - 18;
  EXPECT_NEAR(HandleCentreX(ambience), ambience.ScreenLeft() + static_cast<int>(track * 0.6f) + 11,
              2);
  EXPECT_NEAR(HandleCentreX(form.SpecularSlider()), form.SpecularSlider().ScreenLeft() + track + 11,
              2);

  // A click a quarter along the track (past the first cap) puts the light there.
  ScriptedInput input;
  const int x = ambience.ScreenLeft() + 9 + track / 4;
  input.LeftClickAt(x, ScreenTop(ambience) + ambience.GetHeight() / 2);
  EXPECT_NEAR(scene_.Settings().LightAmbience, 0.25f, 0.02f);
  Frame();
  EXPECT_NEAR(HandleCentreX(ambience), x + 2, 3) << "the handle follows";
}

TEST_F(ToolFormsRender, NumbersTypedIntoTheMatrixFormAreSavedAndDrawn) {
  MatrixForm form(&root_, "MatrixForm", 10, 10, 0, 0, false);
  form.Show();
  Click(form.UpdateButton(), 0.5);
  EXPECT_EQ(form.Box(0).GetText(), "1.00000");
  Click(form.Box(3), 0.9);  // the caret at the end of "0.00000"
  ScriptedInput input;
  input.Type("25");
  Click(form.SaveButton(), 0.5);
  ASSERT_EQ(form.SavedMatrices().size(), 1u);
  EXPECT_FLOAT_EQ(form.SavedMatrices()[0][3], 0.0000025f);
  EXPECT_FLOAT_EQ(form.SavedMatrices()[0][0], 1.0f);
  Frame();
  // Box 0 shows white text on its dark face; the space right of the form is the background.
  TextBox& box = form.Box(0);
  EXPECT_TRUE(AnyPixelIs(box.ScreenLeft() + 2, ScreenTop(box) + 2, box.ScreenLeft() + 40,
                         ScreenTop(box) + box.GetHeight() - 2, {255, 255, 255, 255}, 60));
  EXPECT_TRUE(PixelIs(kWidth - 3, kHeight - 3, {0, 0, 0, 255}));
}

class ThreeDViewFormRender : public AreaFiveScene {
 protected:
  void SetUp() override {
    AreaFiveScene::SetUp();
    if (HasFatalFailure()) return;
    Settings().Enabled2D = false;
    Settings().Enabled3D = true;
    Settings().TranslateZ3D = static_cast<float>(Area().ExtentLength());  // the whole area in view
    form_ =
        std::make_unique<BodyAreaTextureForm>(&root_, "BodyAreaTextureForm", 0, 40, 270, 216, true);
    form_->SetScene(dazo_.get());
  }
  void TearDown() override {
    form_.reset();
    AreaFiveScene::TearDown();
  }
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  std::unique_ptr<BodyAreaTextureForm> form_;
};

// Hidden, the form leaves the scene its whole-window view; shown, the three models are drawn inside
// its view only, and its update has taken back a pan made elsewhere.
TEST_F(ThreeDViewFormRender, ShownTheFormHoldsTheAreasThreeDView) {
  Frame({form_.get()});
  int window_models = 0;
  for (int channel = 0; channel < 3; ++channel) window_models += CountModelPixels(channel);
  EXPECT_GT(window_models, 60) << "the scene's own 3D view";

  form_->Show();
  Settings().TranslateX3D = 500;  // would move the models out of sight
  Frame({form_.get()});
  EXPECT_EQ(Settings().TranslateX3D, 0);
  BodyAreaTextureControl& view = form_->View();
  const int x0 = view.ScreenLeft(), y0 = ScreenTop(view);
  const int x1 = x0 + view.GetWidth(), y1 = y0 + view.GetHeight();
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_GT(CountModelPixels(channel, x0, y0, x1, y1), 20)
        << "model colour " << channel << " inside the view";
    EXPECT_EQ(CountModelPixels(channel, 0, 0, form_->ScreenLeft(), kHeight), 0)
        << "none left of the form";
  }
}

// A right drag on the form's view reached the scene, which gave it to segmentation alone: the view
// did not turn. Now it turns the 3D view by half a degree a pixel, and the drag back restores it.
TEST_F(ThreeDViewFormRender, ARightDragOnTheViewTurnsItAndTheDragBackReturnsIt) {
  form_->Show();
  Frame({form_.get()});
  BodyAreaTextureControl& view = form_->View();
  const int x0 = view.ScreenLeft(), y0 = ScreenTop(view);
  const int x1 = x0 + view.GetWidth(), y1 = y0 + view.GetHeight();
  std::vector<ColorRGBA> before;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) before.push_back(PixelAt(x, y));
  const auto changed = [&] {
    int count = 0;
    size_t i = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++i) {
        const ColorRGBA p = PixelAt(x, y);
        count += std::abs(p.r - before[i].r) + std::abs(p.g - before[i].g) +
                     std::abs(p.b - before[i].b) >
                 30;
      }
    return count;
  };
  const double horizontal = Settings().Rotate3DHorizontalDegrees;
  const auto drag = [&](double dx) {
    MouseEventArgs event;
    event.kind = MouseEventKind::RightDrag;
    event.rightDown = true;
    event.x = view.GetLeft() + view.GetWidth() / 2;
    event.y = view.GetTop() + view.GetHeight() / 2;
    event.dx = dx;
    view.OnRightDrag(event);
    EXPECT_TRUE(event.handled);
  };
  drag(60);
  Frame({form_.get()});
  EXPECT_DOUBLE_EQ(Settings().Rotate3DHorizontalDegrees, horizontal + 30);
  EXPECT_GT(changed(), 200) << "the models turned";
  drag(-60);
  Frame({form_.get()});
  EXPECT_DOUBLE_EQ(Settings().Rotate3DHorizontalDegrees, horizontal);
  EXPECT_LT(changed(), 10) << "turned back";
}

}  // namespace

}  // namespace tool_forms_render_test
