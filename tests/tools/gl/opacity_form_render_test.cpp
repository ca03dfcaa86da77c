// The main control panel drawn over the generated area 5 with its real controls and used through
// the window's input: its labels are green while their view is on and grey once the "2D" toggle
// turned the axial view off; a click at the start of the "3D Brightness" slider fades the models of
// the 3D view out; the "Draw" toggle opens the draw tools form. The window (320 x 240) is smaller
// than the panel, which is centred and so reaches past both sides. Each kept frame is a PNG in the
// folder the test program started in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/DrawToolsForm.h"
#include "tools/OpacityForm.h"
#include "tools/gl/AreaFiveScene.h"

namespace opacity_form_render_test {

namespace {

constexpr ColorRGBA kGreen{0, 255, 0, 255};
constexpr ColorRGBA kGrey{128, 128, 128, 255};

// The window row of a control's top edge, from the top.
int ScreenTop(Control& control) { return Toolkit().Window.Height - control.ScreenTopGL(); }

class OpacityFormRender : public AreaFiveScene {
 protected:
  void SetUp() override {
    AreaFiveScene::SetUp();
    if (HasFatalFailure()) return;
    drawTools_ = std::make_unique<DrawToolsForm>(&root_, "DrawToolsForm", 30, 10, 300, 0, true);
    panel_ = std::make_unique<OpacityForm>(&root_, "OpacityForm", 0, 0, 400, 200);
    drawTools_->SetScene(dazo_.get());
    panel_->SetScene(dazo_.get());
    panel_->SetPartners(
        {nullptr, nullptr, drawTools_.get(), nullptr, nullptr, &keyAlign_, nullptr});
    panel_->SetAutoHide(false);  // no sliding out of the window while the test thinks
    panel_->Show();
  }
  void TearDown() override {
    panel_.reset();
    drawTools_.reset();
    AreaFiveScene::TearDown();
  }

  // The panel and the draw tools form alone, after the scene's update (kept).
  void FormsFrame() {
    dazo_->OnUpdate();
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    KeepFrame();
  }
  // The pixels of the scene's three model colours in the whole window.
  int ModelPixels() const {
    int found = 0;
    for (int channel = 0; channel < 3; ++channel) found += CountModelPixels(channel);
    return found;
  }
  // Whether the label's text is drawn in `color` (some glyph pixels at full strength).
  ::testing::AssertionResult LabelDrawnIn(Label& label, ColorRGBA color) const {
    const int x0 = std::max(label.ScreenLeft(), 0);
    const int x1 = std::min(label.ScreenLeft() + label.GetWidth(), kWidth) - 1;
    const int y0 = ScreenTop(label);
    return AnyPixelIs(x0, y0, x1, y0 + label.GetHeight() - 1, color, 10);
  }
  static void ClickAt(Control& control, int x) {
    ScriptedInput input;
    input.LeftClickAt(x, ScreenTop(control) + control.GetHeight() / 2);
  }
  static Label& LabelNamed(OpacityForm& panel, const std::string& text) {
    for (Label* label : panel.Labels())
      if (label->Text() == text) return *label;
    throw std::runtime_error("no label " + text);
  }

  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  Form keyAlign_{&root_, "KeyAlignForm", 0, 0, 100, 100, true};  // hidden: the views can switch
  std::unique_ptr<DrawToolsForm> drawTools_;
  std::unique_ptr<OpacityForm> panel_;
};

TEST_F(OpacityFormRender, TheLabelsTurnGreyWhenTheTwoDimensionalToggleTurnsTheAxialViewOff) {
  FormsFrame();
  Label& rotate = LabelNamed(*panel_, "2D Rotate");
  Label& brightness = LabelNamed(*panel_, "3D Brightness");
  EXPECT_TRUE(LabelDrawnIn(rotate, kGreen));
  EXPECT_TRUE(LabelDrawnIn(brightness, kGreen)) << "the saved scene shows the 3D view";
  EXPECT_FALSE(LabelDrawnIn(rotate, kGrey));

  PictureToggleButton& button2D = panel_->Button2D();
  const int x = button2D.ScreenLeft() + button2D.GetWidth() / 2;
  ASSERT_GT(x, 0);
  ASSERT_LT(x, kWidth);
  ClickAt(button2D, x);
  EXPECT_FALSE(Settings().Enabled2D);
  FormsFrame();
  EXPECT_TRUE(LabelDrawnIn(rotate, kGrey));
  EXPECT_FALSE(LabelDrawnIn(rotate, kGreen));
  EXPECT_TRUE(LabelDrawnIn(brightness, kGreen));
  EXPECT_TRUE(panel_->RotationSlider().IsDisabled());
}

TEST_F(OpacityFormRender, TheBrightnessSliderFadesTheThreeDimensionalModels) {
  DrawFrame({});
  const int bright = ModelPixels();
  EXPECT_GT(bright, 60) << "the saved scene's models in the 3D view";

  Frame({&root_});  // the panel binds its sliders in its update
  Slider& slider = panel_->Opacity3DBezierSlider();
  EXPECT_FLOAT_EQ(slider.GetPosition(), 0.75f);
  ClickAt(slider, slider.ScreenLeft() + 3);  // within half a cap of the start: position 0
  EXPECT_FLOAT_EQ(Settings().Opacity3DBezier, 0.0f);
  Frame({&root_});

  DrawFrame({});
  EXPECT_LT(ModelPixels(), bright / 4) << "the models faded out";
  KeepFrame();
}

TEST_F(OpacityFormRender, TheDrawToggleOpensTheDrawToolsForm) {
  FormsFrame();
  PictureToggleButton& draw = panel_->ButtonDraw();
  const int x = draw.ScreenLeft() + draw.GetWidth() / 2;
  ASSERT_GT(x, 0);
  ASSERT_LT(x, kWidth);
  // The form's title bar rows, before it opens: the scene and the panel.
  const int top = ScreenTop(*drawTools_) + 4, bottom = top + 16;
  std::vector<ColorRGBA> before;
  for (int y = top; y < bottom; ++y)
    for (int column = 12; column < kWidth - 12; ++column) before.push_back(PixelAt(column, y));

  ClickAt(draw, x);
  EXPECT_TRUE(draw.IsChecked());
  EXPECT_FALSE(drawTools_->IsHidden());
  FormsFrame();
  int changed = 0;
  size_t i = 0;
  for (int y = top; y < bottom; ++y)
    for (int column = 12; column < kWidth - 12; ++column)
      changed += PixelAt(column, y) != before[i++];
  EXPECT_GT(changed, static_cast<int>(before.size()) / 2) << "the form's title bar covers the row";

  draw.Click();  // the form now covers the toggle
  EXPECT_TRUE(drawTools_->IsHidden());
}

}  // namespace

}  // namespace opacity_form_render_test
