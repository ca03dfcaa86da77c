// The case start form drawn with its real controls and used through the window's input: the
// current step's label is drawn red, a click on the Male picture moves on to the body areas, a
// click on the Brain picture to the tumour step, and Finish (after Back) hands the body area to the
// document and hides the form. Each frame is kept as a PNG in the folder the test program started in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atlas/TumorList.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/BodyAreaSelectionForm.h"
#include "tools/gl/AreaFiveScene.h"

namespace case_start_render_test {

namespace {

// The window row of a control's top edge, from the top.
int ScreenTop(Control& control) { return Toolkit().Window.Height - control.ScreenTopGL(); }

class CaseStartRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    form_ = std::make_unique<BodyAreaSelectionForm>(&root_, "BodyAreaSelectionForm", 0, 0, 500, 200);
    form_->SetLinks({[](int32_t n) { return n == 5; },
                     [this](int32_t start, int32_t area, int32_t female, int32_t target, int32_t orientation) {
                       started_.push_back({start, area, female, target, orientation});
                     },
                     nullptr});
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    TheTumorList().clear();
    GLTestFixture::TearDown();
  }
  // Each frame: the update pass, then the drawing, kept as "<Suite>.<Test>.<n>.png".
  void Frame() {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kToolsTestOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + ".png");
  }
  static void ClickOn(Control& control) {
    ScriptedInput input;
    input.LeftClickAt(control.ScreenLeft() + control.GetWidth() / 2, ScreenTop(control) + control.GetHeight() / 2);
  }
  // Whether the label's text is drawn in pure red somewhere.
  ::testing::AssertionResult DrawnRed(Label& label) const {
    const int top = ScreenTop(label);
    return AnyPixelIs(label.ScreenLeft(), top, label.ScreenLeft() + label.GetWidth() - 1,
                      top + label.GetHeight() - 1, {255, 0, 0, 255}, 40);
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  std::unique_ptr<BodyAreaSelectionForm> form_;
  std::vector<std::vector<int32_t>> started_;
  int frames_ = 0;
};

TEST_F(CaseStartRender, TheStepsAreWalkedByClicksAndFinishStartsTheCase) {
  Frame();
  EXPECT_TRUE(DrawnRed(form_->StepLabel(0)));
  EXPECT_FALSE(DrawnRed(form_->StepLabel(1)));
  // The Male picture: a blue tile at the top of its toggle.
  PictureToggleButton& male = form_->SexToggle(CaseSex::Male);
  const ColorRGBA tile = PixelAt(male.ScreenLeft() + male.GetWidth() / 2, ScreenTop(male) + 6);
  EXPECT_GT(tile.b, 150);
  EXPECT_LT(tile.r, 130);

  ClickOn(male);
  ASSERT_EQ(form_->CurrentStep(), 1);
  Frame();
  EXPECT_FALSE(DrawnRed(form_->StepLabel(0)));
  EXPECT_TRUE(DrawnRed(form_->StepLabel(1)));
  EXPECT_TRUE(form_->AreaToggle(BodyAreaSelectionForm::BodyAreaToggle::HeadNeck).IsDisabled()) << "not installed";

  ClickOn(form_->AreaToggle(BodyAreaSelectionForm::BodyAreaToggle::Brain));
  ASSERT_EQ(form_->CurrentStep(), 2);
  Frame();
  EXPECT_TRUE(DrawnRed(form_->StepLabel(2)));

  ClickOn(form_->BackButton());
  ASSERT_EQ(form_->CurrentStep(), 1);
  ClickOn(form_->FinishButton());
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], (std::vector<int32_t>{-1, 5, 0, -1, -1}));
  EXPECT_TRUE(form_->IsHidden());
  Frame();
  EXPECT_TRUE(PixelIs(20, 10, {0, 0, 0, 255})) << "the form is gone";
}

}  // namespace

}  // namespace case_start_render_test
