// The message box: button sets and their order, result codes through the continuation, log
// lines, a type without buttons, a second Show replacing the first, a continuation that asks the
// next question, centring, and taking every mouse event while shown. Window 800 x 600; DefaultFont
// DejaVu Sans Mono (8 pixels a character, line height 18).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/log_tail.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace {

// Drives one MessageBoxForm with scripted mouse input and checks what it shows, what it answers
// and how it stands among other controls. The fixture builds a root control, the GUI state and the
// box, and registers the box in TheMessageBox() so that the free ShowMessageBox reaches it. Tests
// show the box with a bit mask of buttons, then Press clicks one of them, which hides the box,
// stores the result and runs the continuation. Showing has to come before Press, since it decides
// which buttons are visible.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// gtest builds a new fixture for each test, so no answer or continuation carries over between
// tests. Inside one test the same box is shown repeatedly, which also checks that a Show clears
// what the previous one left.
class MessageBoxTest : public testing::Test {
 protected:
  MessageBoxTest() { TheMessageBox() = &box_; }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while box_ still exists and never dangles.
  ~MessageBoxTest() override { TheMessageBox() = nullptr; }

  // Presses a button as the user does: a click at its centre.
  void Press(MessageBoxResult answer) {
    // A failed ASSERT in this void helper returns from Press only. The calling test carries on,
    // without the click.
    PictureButton* button = box_.ButtonFor(answer);
    ASSERT_FALSE(button->IsHidden());
    // Button positions are relative to the box, so the box's own corner is added to get window
    // coordinates.
    input_.LeftClickAt(box_.GetLeft() + button->GetLeft() + button->GetWidth() / 2,
                       box_.GetTop() + button->GetTop() + button->GetHeight() / 2);
  }
  // Names of the visible buttons from left to right.
  std::string VisibleButtons() const {
    std::vector<PictureButton*> shown;
    // Relies on the six results having the consecutive values 0 to 5. A seventh button would go
    // unnoticed until this bound is raised.
    for (int i = 0; i < 6; ++i) {
      PictureButton* button = box_.ButtonFor(static_cast<MessageBoxResult>(i));
      if (!button->IsHidden()) shown.push_back(button);
    }
    // Sorting by position rather than by result value makes the returned string a check of the
    // layout itself.
    std::sort(shown.begin(), shown.end(), [](PictureButton* a, PictureButton* b) { return a->GetLeft() < b->GetLeft(); });
    std::string names;
    for (PictureButton* button : shown) names += (names.empty() ? "" : " ") + button->Name();
    return names;
  }

  // Members are built in this order and destroyed in reverse: the fonts exist before any control,
  // and box_ goes before the root_ it points to.
  ScopedMonoFonts font_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  MessageBoxForm box_{&root_, "MessageBox", kHeight / 4, kWidth / 4, kWidth / 2, kHeight / 2};
  ScriptedInput input_;
};

TEST_F(MessageBoxTest, StartsHiddenWithItsPartsAsChildrenInOrder) {
  EXPECT_TRUE(box_.IsHidden());
  EXPECT_TRUE(box_.Modal());
  EXPECT_EQ(box_.CloseBox(), nullptr);
  const std::vector<Control*>& children = box_.Children();
  ASSERT_EQ(children.size(), 8u);
  EXPECT_EQ(children[0]->Name(), "MessageIcon");
  EXPECT_EQ(children[1]->Name(), "MessageLabel");
  EXPECT_EQ(children[2]->Name(), "Button_OK");
  EXPECT_EQ(children[7]->Name(), "Button_DECLINE");
  // Button size follows the line height of 18, giving 72 x 54 pixels.
  EXPECT_EQ(children[2]->GetWidth(), 4 * 18);
  EXPECT_EQ(children[2]->GetHeight(), 3 * 18);
  TiXmlElement forms("Forms");
  EXPECT_TRUE(box_.SaveOrLoadState(true, 0, &forms));  // no state of its own
  EXPECT_EQ(forms.FirstChild(), nullptr);
}

TEST_F(MessageBoxTest, ShowMessageBoxAsksWithOkAndTellsNobody) {
  LogTail log;
  ShowMessageBox("Saved.", "Work File");
  EXPECT_FALSE(box_.IsHidden());
  EXPECT_EQ(box_.Text(), "Work File");
  EXPECT_EQ(box_.MessageLabel()->Text(), "Saved.");
  EXPECT_EQ(VisibleButtons(), "Button_OK");
  Press(MessageBoxResult::OK);
  EXPECT_TRUE(box_.IsHidden());
  EXPECT_EQ(box_.Result(), MessageBoxResult::OK);
  const std::string text = log.Text();
  const size_t caption = text.find("CAPTION = Work File");
  const size_t message = text.find("MESSAGE = Saved.");
  const size_t type = text.find("MBTYPE = 1");
  const size_t answered = text.find("EventOccured (LastReturn=0)");
  // Only the last position needs its own check. A missing line gives npos, the largest size_t, so
  // the comparison with that position on its left fails.
  ASSERT_NE(answered, std::string::npos) << text;
  EXPECT_LT(caption, message);
  EXPECT_LT(message, type);
  EXPECT_LT(type, answered);
}

TEST_F(MessageBoxTest, ButtonSetsShowInTableOrderAndAnswerWithTheirResult) {
  struct Case {
    int32_t type;
    const char* buttons;
    MessageBoxResult press;
  };
  // Types are sums of single bits; 63 sets all six. Pairs appear twice with different presses, so
  // a box that reported a fixed button would fail.
  const Case cases[] = {
      {kMessageBoxYes | kMessageBoxNo, "Button_YES Button_NO", MessageBoxResult::No},
      {kMessageBoxYes | kMessageBoxNo, "Button_YES Button_NO", MessageBoxResult::Yes},
      {kMessageBoxAccept | kMessageBoxDecline, "Button_ACCEPT Button_DECLINE", MessageBoxResult::Accept},
      {kMessageBoxAccept | kMessageBoxDecline, "Button_ACCEPT Button_DECLINE", MessageBoxResult::Decline},
      {kMessageBoxOk | kMessageBoxYes, "Button_OK Button_YES", MessageBoxResult::Yes},
      {kMessageBoxOk | kMessageBoxCancel, "Button_OK Button_CANCEL", MessageBoxResult::Cancel},
      {63, "Button_OK Button_YES Button_NO Button_CANCEL Button_ACCEPT Button_DECLINE", MessageBoxResult::Decline},
  };
  for (const Case& c : cases) {
    std::vector<MessageBoxResult> answers;
    box_.Show(c.type, "Question?", "Caption", [&](MessageBoxResult answer) { answers.push_back(answer); });
    EXPECT_EQ(VisibleButtons(), c.buttons) << "type " << c.type;
    Press(c.press);
    // Comparing the whole vector also proves that the continuation ran exactly once.
    EXPECT_EQ(answers, std::vector<MessageBoxResult>{c.press}) << "type " << c.type;
    EXPECT_TRUE(box_.IsHidden());
  }
}

TEST_F(MessageBoxTest, ATypeWithoutButtonsShowsOkAndSaysSo) {
  // 0 has no bit set, and 64 is the first bit above the six buttons (1 to 32), so neither selects
  // one.
  for (int32_t type : {0, 64}) {
    LogTail log;
    int answers = 0;
    box_.Show(type, "Nothing to choose", "Caption", [&](MessageBoxResult) { ++answers; });
    EXPECT_EQ(VisibleButtons(), "Button_OK") << "type " << type;
    EXPECT_TRUE(log.Contains("MessageBoxForm::Show type " + std::to_string(type) + " names no button; OK is shown"))
        << log.Text();
    Press(MessageBoxResult::OK);
    EXPECT_EQ(answers, 1);
  }
}

TEST_F(MessageBoxTest, ASecondShowReplacesTheFirstContinuation) {
  std::vector<std::string> heard;
  box_.Show(kMessageBoxYes | kMessageBoxNo, "First?", "One", [&](MessageBoxResult) { heard.push_back("first"); });
  box_.Show(kMessageBoxOk, "Second.", "Two", [&](MessageBoxResult) { heard.push_back("second"); });
  EXPECT_EQ(VisibleButtons(), "Button_OK");
  Press(MessageBoxResult::OK);
  EXPECT_EQ(heard, std::vector<std::string>{"second"});

  box_.Show(kMessageBoxOk, "Third.", "Three", nullptr);  // an empty continuation replaces it too
  Press(MessageBoxResult::OK);
  // Still a single entry: had the empty continuation left the old one in place, "second" would be
  // here twice.
  EXPECT_EQ(heard, std::vector<std::string>{"second"});
}

TEST_F(MessageBoxTest, AContinuationMayAskTheNextQuestion) {
  // The first answer shows a second question, replacing the continuation that is running.
  std::vector<std::string> heard;
  auto second = [&heard](MessageBoxResult answer) { heard.push_back("second " + std::to_string(static_cast<int>(answer))); };
  // Show is called from inside the closure it replaces, and that closure's own copy of `second` is
  // read for the call. The box must therefore keep a running continuation alive.
  box_.Show(kMessageBoxYes | kMessageBoxNo, "First?", "One", [&, second](MessageBoxResult answer) {
    heard.push_back("first " + std::to_string(static_cast<int>(answer)));
    box_.Show(kMessageBoxOk | kMessageBoxCancel, "Sure?", "Two", second);
  });
  Press(MessageBoxResult::Yes);
  // Fails if the box hides itself after running the continuation, because that would hide the
  // second question.
  EXPECT_FALSE(box_.IsHidden());
  Press(MessageBoxResult::Cancel);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 3"}));
}

TEST_F(MessageBoxTest, ALongMessageWrapsAndTheBoxIsCentredAtItsLaidOutSize) {
  // One unbroken word of 120 characters is 960 pixels, wider than the window, so it can only wrap
  // inside the word. The other text, 89 characters or 712 pixels, can break at spaces.
  const std::string message(120, 'w');
  const std::string words = "This message is long enough to need several lines in the box, word after word after word.";
  for (const std::string& text : {message, words}) {
    box_.Show(kMessageBoxOk, text, "Caption", nullptr);
    EXPECT_GT(box_.MessageLabel()->Lines().size(), 1u);
    EXPECT_EQ(box_.GetTop(), (kHeight - box_.GetHeight()) / 2);
    EXPECT_EQ(box_.GetLeft(), (kWidth - box_.GetWidth()) / 2);
    // Everything lies inside the frame: the label below the title bar, the button above the bottom.
    EXPECT_GE(box_.MessageLabel()->GetTop(), 24 + 10);
    PictureButton* ok = box_.ButtonFor(MessageBoxResult::OK);
    EXPECT_LE(ok->GetTop() + ok->GetHeight(), box_.GetHeight() - 10);
    // The button may touch the label's bottom edge but not overlap it.
    EXPECT_GT(ok->GetTop(), box_.MessageLabel()->GetTop() + box_.MessageLabel()->GetHeight() - 1);
    Press(MessageBoxResult::OK);
  }
  box_.Show(63, "Six", "Caption", nullptr);  // six buttons widen the box
  // At least 4 + 6 * 76 + 20 = 480 pixels, more than the 400 the box was built with.
  EXPECT_GE(box_.GetWidth(), 4 + 6 * (4 * 18 + 4) + 20);
  EXPECT_EQ(box_.GetLeft(), (kWidth - box_.GetWidth()) / 2);
}

TEST_F(MessageBoxTest, WhileShownItTakesEveryClickAndStaysInFront) {
  auto* form = new Form(&root_, "Other", 20, 20, 200, 150, false);
  auto* button = new Button(form, "Go", 50, 20, "Go");
  form->AddChild(button);
  form->Show();
  int clicks = 0;
  button->clicked.connect([&](Control*) { ++clicks; });

  box_.Show(kMessageBoxOk, "Wait.", "Caption", nullptr);
  ASSERT_EQ(root_.Children()[0], &box_);
  input_.LeftClickAt(20 + 20 + 10, 20 + 50 + 5);  // over the other form's button
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(root_.Children()[0], &box_);
  EXPECT_FALSE(box_.IsHidden());

  // Puts the other form ahead of the box for a moment. It covers x 20 to 220 and y 20 to 170, so
  // (700, 500) is clear of it.
  form->BringToFront();
  input_.MoveTo(700, 500);  // anywhere outside the other form: the box comes back to the front
  EXPECT_EQ(root_.Children()[0], &box_);
  Press(MessageBoxResult::OK);
  // The same point as the blocked click, so only the answered box can explain the different
  // outcome.
  input_.LeftClickAt(20 + 20 + 10, 20 + 50 + 5);  // answered: the form is usable again
  EXPECT_EQ(clicks, 1);
  // The test deletes both controls itself, child before parent, while root_ still exists.
  delete button;
  delete form;
}

}  // namespace
