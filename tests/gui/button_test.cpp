// Buttons: growth with the caption, caption placement, clicks through the real input dispatch
// (signal before parent, drag-off is no click, pressed look while held), disabled buttons,
// picture-button sizes and the drag button's reports. DefaultFont: 8 pixels a character, line 18.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/DragButton.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/PictureButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/UpButton.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace button_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int kChar = ScopedMonoFonts::kChar;

// A parent that writes down every report, and the order of reports and click signals.
class Panel : public Control {
 public:
  Panel() : Control(nullptr, "Panel", 0, 0, 800, 600) {}
  void OnChildActivated(Control* child) override {
    reports.push_back(child);
    (*trace) += "parent ";
  }
  std::vector<Control*> reports;
  std::string* trace = &ownTrace;
  std::string ownTrace;
};

class ButtonTest : public testing::Test {
 protected:
  ScopedMonoFonts font_;
  Panel root_;
  ScopedGuiState gui_{&root_, 800, 600};
  ScriptedInput input_;
};

TEST_F(ButtonTest, GrowsToALongCaptionAndNeverShrinks) {
  struct Case {
    const char* caption;
    int width;
  };
  const Case cases[] = {
      {"", 4 * kLine},
      {"OK", 4 * kLine},                  // 16 + 9 fits in 72
      {"abcdefg", 4 * kLine},             // 56 + 9 fits
      {"abcdefgh", 64 + kLine},           // 64 + 9 > 72: caption + one line height
      {"abcdefghij", 80 + kLine},
  };
  for (const Case& c : cases) {
    Button button(&root_, "B", 0, 0, c.caption);
    EXPECT_EQ(button.GetWidth(), c.width) << c.caption;
    EXPECT_EQ(button.GetHeight(), kLine);
    button.SetText("x");
    EXPECT_EQ(button.GetWidth(), c.width) << "shorter caption after " << c.caption;
    EXPECT_EQ(button.WidthAtLeast(1000), c.width);  // layouts never stretch it
    EXPECT_EQ(button.MinimumHeight(), kLine);
  }
}

TEST(CaptionPlacement, FirstSetBitOfEachAxisWins) {
  const CaptionMargins margins{3, 5, 7, 11};  // top, left, right, bottom
  struct Case {
    int alignment, x, y;
  };
  // Box 101 x 41, caption 30 wide, line height 18.
  const Case cases[] = {
      {0, 0, 0},
      {kCaptionLeft | kCaptionTop, 5, 3},
      {kCaptionRight | kCaptionBottom, 101 - 7 - 30, 41 - 18 - 11},
      {kCaptionCenterX | kCaptionCenterY, 50 - 15, 20 - 9},
      {kCaptionLeft | kCaptionRight | kCaptionCenterX, 5, 0},      // left before right and centre
      {kCaptionRight | kCaptionCenterX, 101 - 7 - 30, 0},           // right before centre
      {kCaptionTop | kCaptionBottom | kCaptionCenterY, 0, 3},
      {kCaptionBottom | kCaptionCenterY, 0, 41 - 18 - 11},
  };
  for (const Case& c : cases) {
    const CaptionPlace place = PlaceCaption(c.alignment, 101, 41, 30, 18, margins);
    EXPECT_EQ(place.x, c.x) << "alignment " << c.alignment;
    EXPECT_EQ(place.y, c.y) << "alignment " << c.alignment;
  }
}

TEST_F(ButtonTest, AClickFiresTheSignalThenTellsTheParentAndDropsTheFocus) {
  auto* button = new Button(&root_, "Go", 100, 100, "Go");
  root_.AddChild(button);
  std::vector<Control*> signalled;
  button->clicked.connect([&](Control* sender) {
    signalled.push_back(sender);
    root_.ownTrace += "signal ";
  });
  Control focused(nullptr);
  SetKeyboardFocus(&focused);

  input_.LeftClickAt(110, 105);
  EXPECT_EQ(signalled, std::vector<Control*>{button});
  EXPECT_EQ(root_.reports, std::vector<Control*>{button});
  EXPECT_EQ(root_.ownTrace, "signal parent ");
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
  delete button;
}

TEST_F(ButtonTest, OnlyAReleaseOverTheButtonIsAClick) {
  auto* button = new Button(&root_, "Go", 100, 100, "Go");  // 72 x 18
  root_.AddChild(button);
  int clicks = 0;
  button->clicked.connect([&](Control*) { ++clicks; });

  input_.MoveTo(110, 105);
  input_.LeftDown();
  EXPECT_TRUE(button->LooksPressed());
  input_.MoveTo(400, 400);  // dragged off: still the pressed control, still sunken
  EXPECT_TRUE(button->LooksPressed());
  input_.LeftUp();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(root_.reports.empty());
  EXPECT_FALSE(button->LooksPressed());

  input_.LeftDrag(110, 105, 130, 110, 3);  // moves within the button, then the release
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(root_.reports.size(), 1u);

  input_.MoveTo(120, 106);  // hovering alone is no press
  EXPECT_TRUE(IsHoverControl(button));
  EXPECT_FALSE(button->LooksPressed());
  delete button;
}

TEST_F(ButtonTest, ADisabledButtonIgnoresLeftClicksButOpensItsContextMenu) {
  auto* button = new Button(&root_, "Go", 100, 100, "Go");
  root_.AddChild(button);
  int clicks = 0;
  button->clicked.connect([&](Control*) { ++clicks; });
  Menu menu(nullptr, "ButtonMenu");
  menu.AddCallbackItem("Item", nullptr);
  button->SetContextMenu(&menu);
  button->Disable();

  input_.LeftClickAt(110, 105);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(root_.reports.empty());

  input_.RightClickAt(110, 105);
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.GetLeft(), 110);  // at the pointer, in window pixels
  EXPECT_EQ(menu.GetTop(), 105);
  EXPECT_EQ(menu.Target(), nullptr);
  delete button;
}

TEST_F(ButtonTest, PictureButtonSizesFromPictureAndCaption) {
  struct Case {
    int width, height;
    const char* caption;
    int expectedWidth, expectedHeight;
    bool drawsCaption;
  };
  // Picture 177 is 24 x 24; margins 2 and 2.
  const Case cases[] = {
      {0, 0, "", 24, 24, false},
      {0, 0, "OK", 24, 24 + kLine + 6, true},        // 16 + 4 is narrower than the picture
      {0, 0, "Decline", 7 * kChar + 4, 24 + kLine + 6, true},
      {72, 54, "OK", 72, 54, true},                   // given sizes win
      {-3, -3, "", 0, 0, false},
  };
  for (const Case& c : cases) {
    PictureButton button(&root_, "P", 0, 0, c.width, c.height, 177, 178, c.caption);
    EXPECT_EQ(button.GetWidth(), c.expectedWidth) << c.caption;
    EXPECT_EQ(button.GetHeight(), c.expectedHeight) << c.caption;
    EXPECT_EQ(button.DrawsCaption(), c.drawsCaption);
    EXPECT_EQ(button.Alignment(), c.drawsCaption ? (kCaptionCenterX | kCaptionBottom) : (kCaptionCenterX | kCaptionCenterY));
  }
  UpButton up(&root_, "Up", 0, 0, 0, 0);
  EXPECT_EQ(up.GetWidth(), 16);
  EXPECT_EQ(up.GetHeight(), 16);
  UpButton wide(&root_, "Up", 0, 0, 30, 0);
  EXPECT_EQ(wide.GetWidth(), 30);
  EXPECT_EQ(wide.GetHeight(), 16);
}

TEST_F(ButtonTest, ADragButtonHandsClicksAndEveryDragStepToItsHandlersOrItsParent) {
  auto* drag = new DragButton(&root_, "Handle", 100, 100, 20, 20, 119, 119);
  root_.AddChild(drag);

  input_.LeftClickAt(110, 110);
  input_.RightClickAt(110, 110);
  EXPECT_EQ(root_.reports.size(), 2u);
  input_.LeftDrag(110, 110, 170, 110, 3);  // three steps and the release that ends the drag
  EXPECT_EQ(root_.reports.size(), 6u);
  for (Control* report : root_.reports) EXPECT_EQ(report, drag);

  std::vector<double> steps;
  int leftClicks = 0;
  drag->leftDragHandler = [&](DragButton* sender, MouseEventArgs& event) {
    EXPECT_EQ(sender, drag);
    steps.push_back(event.dx);
  };
  drag->leftClickHandler = [&](DragButton*, MouseEventArgs&) { ++leftClicks; };
  input_.LeftDrag(110, 110, 140, 110, 3);
  input_.LeftClickAt(110, 110);
  EXPECT_EQ(steps, (std::vector<double>{10, 10, 10, 0}));
  EXPECT_EQ(leftClicks, 1);
  EXPECT_EQ(root_.reports.size(), 6u);  // the handlers took them
  delete drag;
}

}  // namespace

}  // namespace button_test
