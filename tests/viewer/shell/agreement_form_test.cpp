// The agreement form: its lines, scrolling by wheel and scroll bar, and the answers.
#include <gtest/gtest.h>

#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/RecordingControl.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "viewer/shell/EULAControl.h"
#include "viewer/shell/EULAForm.h"

namespace {

// An agreement form at (100, 100), 400 x 300, over a window-sized root.
class AgreementFormTest : public testing::Test {
 protected:
  // The root is declared before gui_, so it is fully built when its address is handed over here.
  AgreementFormTest() : gui_(&root, 800, 600) {}

  // Every line ends with a line feed, so LongText(100) shows as 101 lines, the last one empty.
  std::string LongText(int lines) const {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "Line " + std::to_string(i) + "\n";
    return text;
  }

  // Members are built from top to bottom and destroyed in reverse: the fonts and the fake speech
  // exist before the first control and outlive the form and the root.
  ScopedMonoFonts font;
  ScopedFakeSpeech speech;
  RecordingControl root{nullptr, "Doc", 0, 0, 800, 600};
  ScopedGuiState gui_;
  EULAForm form{&root, "EULAForm", 100, 100, 400, 300};
  ScriptedInput input;
  // Both lists grow by one entry per answer, so the same index in each describes the same answer.
  std::vector<MessageBoxResult> answers;
  std::vector<bool> hiddenWhenAnswered;

  // The continuation reads IsHidden at the moment it is called, which is how a test sees whether
  // the form was hidden before or after answering. It captures the fixture, so it must not outlive
  // it.
  MessageBoxForm::Continuation Record() {
    return [this](MessageBoxResult result) {
      answers.push_back(result);
      hiddenWhenAnswered.push_back(form.IsHidden());
    };
  }
};

}  // namespace

// text -> labels: n line feeds give n + 1 lines, the last one empty after a final line feed
TEST_F(AgreementFormTest, OneLabelPerLine) {
  const struct {
    std::string text;
    int lines;
  } cases[] = {{"", 1}, {"one line", 1}, {"a\nb\nc", 3}, {"a\nb\n", 3}, {"\n\n", 3}};
  // One form serves all cases, so the counts also show that a new text replaces the old lines
  // instead of adding to them.
  for (const auto& c : cases) {
    form.ShowAgreement(Record(), c.text);
    EXPECT_EQ(form.TextArea()->LineCount(), c.lines) << c.text;
    EXPECT_EQ(static_cast<int>(form.TextArea()->Children().size()), c.lines) << "each line is a child";
  }
  form.ShowAgreement(Record(), "a\nb\n");
  const std::vector<Control*>& labels = form.TextArea()->Children();
  EXPECT_EQ(labels.back()->Text(), "") << "the empty last line";
  // A label keeps the line feed that ended its line: "a\nb\n" becomes "a\n", "b\n" and "".
  EXPECT_EQ(labels.front()->Text(), "a\n");
  EXPECT_LT(labels.front()->GetTop(), labels[1]->GetTop()) << "stacked downwards";
}

TEST_F(AgreementFormTest, ShortContentNeverScrolls) {
  form.ShowAgreement(Record(), "a\nb");
  // The case means something only while the text is lower than its area; the scroll bar may still
  // move, but the offset has to stay 0.
  ASSERT_LT(form.TextArea()->ContentHeight(), form.TextArea()->GetHeight());
  for (float position : {0.0f, 0.5f, 1.0f}) {
    form.ScrollBar()->SetPosition(position);
    EXPECT_EQ(form.TextArea()->ScrollOffset(), 0) << position;
  }
}

// wheel notch -> position change: backwards +5 lines, forwards -5 lines, with Shift 1 line; 0..1
TEST_F(AgreementFormTest, TheWheelScrollsFiveLinesOrOneWithShift) {
  form.ShowAgreement(Record(), LongText(100));
  EULAControl* area = form.TextArea();
  const int32_t content = area->ContentHeight();
  ASSERT_GT(content, area->GetHeight());
  // One text line as a share of the whole content, the unit of the bar's position: with a line of
  // 20 in a content of 2000 it is 0.01, and a plain notch moves the bar by 0.05.
  const float line = static_cast<float>(Toolkit().DefaultFont->LineHeight()) / static_cast<float>(content);
  input.MoveTo(150, 200);  // over the text area

  input.Wheel(1);
  EXPECT_FLOAT_EQ(form.ScrollBar()->GetPosition(), 0.0f) << "never above the top";
  input.Wheel(-1);
  EXPECT_NEAR(form.ScrollBar()->GetPosition(), 5 * line, 1e-6);
  input.KeyDown(platform::vk::kShift);
  input.Wheel(-1);
  EXPECT_NEAR(form.ScrollBar()->GetPosition(), 6 * line, 1e-6);
  // With Shift still down the next notch would go back one line, to 5 lines, instead of five
  // lines, to 1.
  input.KeyUp(platform::vk::kShift);
  input.Wheel(1);
  EXPECT_NEAR(form.ScrollBar()->GetPosition(), line, 1e-6);
  // The offset is the position times the part that does not fit, cut to a whole number: content
  // 2000, height 300 and position 0.05 give 85.
  EXPECT_EQ(area->ScrollOffset(), static_cast<int32_t>((content - area->GetHeight()) * form.ScrollBar()->GetPosition()));
  // A hundred notches ask for 500 lines, far more than the text has, so the position must stop at
  // 1.
  input.Wheel(-100);
  EXPECT_FLOAT_EQ(form.ScrollBar()->GetPosition(), 1.0f) << "never below the bottom";
  EXPECT_EQ(area->ScrollOffset(), content - area->GetHeight());

  form.ShowAgreement(Record(), LongText(10));
  EXPECT_FLOAT_EQ(form.ScrollBar()->GetPosition(), 0.0f) << "a new text starts at the top";
}

TEST_F(AgreementFormTest, AcceptAndDeclineHideTheFormBeforeTheAnswer) {
  form.ShowAgreement(Record(), "Terms");
  form.AcceptButton()->Click();
  // Accept hid the form. Showing it without another ShowAgreement keeps the same continuation for
  // Decline.
  form.Control::Show();
  form.DeclineButton()->Click();
  EXPECT_EQ(answers, (std::vector<MessageBoxResult>{MessageBoxResult::Accept, MessageBoxResult::Decline}));
  EXPECT_EQ(static_cast<int>(answers[0]), 4);
  EXPECT_EQ(static_cast<int>(answers[1]), 5);
  EXPECT_EQ(hiddenWhenAnswered, (std::vector<bool>{true, true}));

  // The null continuation replaces the recording one, so the list stays at two answers.
  form.ShowAgreement(nullptr, "Terms");
  form.AcceptButton()->Click();
  EXPECT_FALSE(form.IsHidden()) << "without a continuation nothing happens";
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(AgreementFormTest, WhileShownTheFormTakesEveryPointAndALineIsNoButton) {
  // This control covers 0 to 100 both ways and the form starts at 100, so the click at (20, 20)
  // hits only the control.
  RecordingControl behind(nullptr, "Behind", 0, 0, 100, 100);
  root.AddChild(&behind);
  form.ShowAgreement(Record(), "a\nb\nc");
  input.LeftClickAt(20, 20);  // over the control behind, outside the form
  EXPECT_EQ(behind.Trace(), "");

  input.LeftClickAt(150, 140);  // on the first line of the text
  EXPECT_EQ(form.TextArea()->GetParent(), &form);
  EXPECT_EQ(form.Children().front(), form.TextArea()) << "the text area comes to the front";
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(form.IsHidden());

  // The same click now arrives, so it was the shown form that held it back before.
  form.Control::Hide();
  input.LeftClickAt(20, 20);
  EXPECT_NE(behind.Trace(), "") << "a hidden form takes nothing";
  // The control is local and dies before the fixture's root, which would otherwise keep a dangling
  // pointer.
  root.RemoveChild(&behind);
}
