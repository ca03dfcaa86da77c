// Context menus: sizing, placement at the window edges, highlight and choice through the real
// input dispatch (the open menu holds the capture), action precedence, toggles and closing.
// DefaultFont is DejaVu Sans Mono: 8 pixels a character, line height 18.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ChildActivationLog.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/RecordingControl.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace menu_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int kChar = ScopedMonoFonts::kChar;

class MenuTest : public testing::Test {
 protected:
  ScopedMonoFonts font_;
  Control root_{nullptr, "Root", 0, 0, 800, 600};
  ScopedGuiState gui_{&root_, 800, 600};
  ScriptedInput input_;
};

std::string Letters(int count) { return std::string(static_cast<size_t>(count), 'x'); }

TEST_F(MenuTest, SizeFollowsTheWidestTextAndTheRuleOfFifty) {
  struct Case {
    int letters;  // 8 pixels each, + 4
    int width;
  };
  const Case cases[] = {
      {0, 0},      // no text: no width
      {2, 20},     // remainder 20 stays
      {3, 100},    // 28: remainder above 25 -> 0 * 50 + 100
      {9, 150},    // 76: remainder 26 -> 150
      {15, 124},   // remainder 24 stays
      {16, 200},   // 132 -> 200
  };
  for (const Case& c : cases) {
    Menu menu(nullptr, "Menu");
    menu.AddCallbackItem(Letters(c.letters), nullptr);
    EXPECT_EQ(menu.GetWidth(), c.width) << c.letters << " letters";
    EXPECT_EQ(menu.GetHeight(), kLine + 4);
  }

  Menu slider(nullptr, "Slider Context Menu");
  EXPECT_EQ(slider.Name(), "SliderContextMenu");
  slider.AddCallbackItem("Set Minimum", nullptr);  // 88 + 4 = 92 -> 150
  slider.AddCallbackItem("Set Default", nullptr);
  slider.AddCallbackItem("Set Maximum", nullptr);
  EXPECT_EQ(slider.GetWidth(), 150);
  EXPECT_EQ(slider.GetHeight(), 3 * kLine + 4);
  slider.AddCallbackItem("x", nullptr);  // narrower items never shrink it
  EXPECT_EQ(slider.GetWidth(), 150);
}

TEST_F(MenuTest, OpensAtThePointOrFlippedWhenItWouldLeaveTheWindow) {
  Menu menu(nullptr, "Menu");
  menu.AddCallbackItem(Letters(15), nullptr);  // 124 (remainder 24)
  menu.AddCallbackItem("b", nullptr);
  menu.AddCallbackItem("c", nullptr);
  ASSERT_EQ(menu.GetWidth(), 124);
  ASSERT_EQ(menu.GetHeight(), 58);
  struct Case {
    double x, y;
    int left, top;
  };
  const Case cases[] = {
      {100, 100, 100, 100},
      {750, 100, 626, 100},      // 50 pixels from the right edge: opens to the left
      {676, 542, 552, 484},      // would end exactly at the edges: flipped both ways
      {675.9, 541.9, 675, 541},  // truncated, fits
      {100, 590, 100, 532},
  };
  for (const Case& c : cases) {
    MouseEventArgs at;
    at.x = c.x;
    at.y = c.y;
    menu.OpenAt(at, nullptr);
    EXPECT_EQ(menu.GetLeft(), c.left) << c.x << ", " << c.y;
    EXPECT_EQ(menu.GetTop(), c.top) << c.x << ", " << c.y;
    EXPECT_EQ(Toolkit().Input.capture, &menu);
    menu.OpenAtPoint(&root_, static_cast<int>(c.x), static_cast<int>(c.y), nullptr);
    EXPECT_EQ(menu.GetLeft(), c.left) << "at point " << c.x << ", " << c.y;
    EXPECT_EQ(menu.GetTop(), c.top) << "at point " << c.x << ", " << c.y;
    EXPECT_EQ(menu.GetParent(), &root_);
  }
}

TEST_F(MenuTest, MovingHighlightsTheRowAndAClickThereRunsItsActionWithTheTargetThenCloses) {
  Menu menu(nullptr, "Menu");
  std::vector<std::string> ran;
  Control* seenTarget = nullptr;
  for (const char* label : {"First", "Second", "Third"}) {
    menu.AddCallbackItem(label, [&](const std::string& text, Control* target) {
      ran.push_back(text);
      seenTarget = target;
    });
  }
  Control target(nullptr, "Target", 0, 0, 10, 10);
  MouseEventArgs at;
  at.x = 100;
  at.y = 100;
  menu.OpenAt(at, &target);
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.HighlightedItem(), -1);

  input_.MoveTo(120, 100 + 2 * kLine + 5);  // third row
  EXPECT_EQ(menu.HighlightedItem(), 2);
  input_.MoveTo(120, 100 + kLine + 1);
  EXPECT_EQ(menu.HighlightedItem(), 1);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(menu.IsOpen());  // moves keep it open

  input_.LeftClickAt(120, 100 + 2 * kLine + 5);
  EXPECT_EQ(ran, std::vector<std::string>{"Third"});
  EXPECT_EQ(seenTarget, &target);
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(Toolkit().Input.capture, nullptr);
}

// A click on a row within moments of reaching it ran the first row: the click ran the row the
// last move had highlighted (the first, by the move that repeats the opening right click's
// release), not the row it landed on. The row under the click runs, however briefly hovered.
TEST_F(MenuTest, AClickRunsTheRowUnderItWithoutAMoveThereFirst) {
  // Opens the menu at the pointer on its right click, as the program's controls do.
  struct Opener : Control {
    explicit Opener(Menu* opened) : Control(nullptr, "Opener", 0, 0, 800, 600), menu(opened) {}
    void OnRightClick(MouseEventArgs& event) override {
      menu->OpenAt(event, this);
      event.handled = true;
    }
    Menu* menu;
  };
  Menu menu(nullptr, "Menu");
  std::vector<std::string> ran;
  const std::vector<std::string> rows = {"Text", "Find Slice", "Structure On/Off", "Change Color"};
  for (const std::string& row : rows)
    menu.AddCallbackItem(row, [&](const std::string& text, Control*) { ran.push_back(text); });
  Opener opener(&menu);
  Toolkit().Window.DocumentRoot = &opener;  // the window is the opener's

  for (size_t row = 0; row < rows.size(); ++row) {
    input_.RightClickAt(100, 100);
    ASSERT_TRUE(menu.IsOpen());
    // The pointer moves onto the row and clicks at once: the press is the first message there.
    const int y = 100 + static_cast<int>(row) * kLine + kLine / 2;
    input_.Send({platform::msg::kLButtonDown, platform::mk::kLButton, platform::PackPoint(120, y)});
    input_.Send({platform::msg::kLButtonUp, 0, platform::PackPoint(120, y)});
    EXPECT_EQ(ran, std::vector<std::string>{rows[row]}) << "row " << row;
    EXPECT_FALSE(menu.IsOpen());
    ran.clear();
  }
}

TEST_F(MenuTest, ClicksOutsideAndRightClicksCloseWithoutAnAction) {
  Menu menu(nullptr, "Menu");
  int runs = 0;
  menu.AddCallbackItem("Only", [&](const std::string&, Control*) { ++runs; });
  const auto open = [&] {
    MouseEventArgs at;
    at.x = 100;
    at.y = 100;
    menu.OpenAt(at, nullptr);
  };

  open();
  input_.MoveTo(105, 105);  // highlights the item...
  ASSERT_EQ(menu.HighlightedItem(), 0);
  input_.LeftClickAt(400, 400);  // ...but the click is elsewhere
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(menu.IsOpen());

  open();
  input_.RightClickAt(105, 105);  // over the item: still only closes
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(Toolkit().Input.capture, nullptr);

  open();
  input_.MoveTo(105, 105);
  input_.LeftDrag(105, 105, 300, 300, 4);  // the release that ends a drag is the click: outside
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(menu.IsOpen());
}

// Escape left an open menu open (only a click closed it) and went to the focus control beneath it.
// Now Escape closes the menu without an action, neither its key-down nor its character reaches the
// focus control, and the next keys, Escape too, reach it as before.
TEST_F(MenuTest, EscapeClosesAnOpenMenuAndGoesNoFurther) {
  RecordingControl focus(nullptr, "Focus", 0, 0, 50, 50);
  focus.TakeFocus();
  Menu menu(nullptr, "Menu");
  int runs = 0;
  menu.AddCallbackItem("Only", [&](const std::string&, Control*) { ++runs; });
  MouseEventArgs at;
  at.x = 100;
  at.y = 100;
  menu.OpenAt(at, nullptr);
  input_.MoveTo(105, 105);
  ASSERT_EQ(menu.HighlightedItem(), 0);

  input_.KeyDown(platform::vk::kEscape);
  input_.Char(27);
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(focus.keys.empty());

  input_.KeyDown(platform::vk::kEscape);
  input_.Char(27);
  input_.Char('a');
  EXPECT_EQ(focus.keys, (std::vector<int32_t>{platform::vk::kEscape + 256, 27, 'a'}));
}

TEST_F(MenuTest, ALeafRunsTheFirstActionInOrderTextNumberMemberToggle) {
  struct Owner {
    void Member(const std::string& text, Control*) { log += "member:" + text + " "; }
    std::string log;
  };
  struct Case {
    bool text, number, member, toggle;
    const char* ran;
  };
  const Case cases[] = {
      {true, true, true, true, "text:Item "},
      {false, true, true, true, "number:7 "},
      {false, false, true, true, "member:Item "},
      {false, false, false, true, "toggle "},
  };
  for (const Case& c : cases) {
    Owner owner;
    bool flag = false;
    Menu menu(nullptr, "Menu");
    Menu* item = menu.AddCallbackItem("Item", nullptr);
    if (c.text) item->SetTextHandler([&](const std::string& t, Control*) { owner.log += "text:" + t + " "; });
    if (c.number) item->SetNumberHandler(7, [&](int n, Control*) { owner.log += "number:" + std::to_string(n) + " "; });
    if (c.member) item->SetMemberHandler(&owner, &Owner::Member);
    if (c.toggle) item->SetToggledFlag(&flag);
    menu.OpenAtPoint(nullptr, 100, 100, nullptr);
    input_.LeftClickAt(110, 105);
    const std::string ran = owner.log + (flag ? "toggle " : "");
    EXPECT_EQ(ran, c.ran);
  }
}

TEST_F(MenuTest, AToggleFlipsItsFlagEachTimeItIsChosen) {
  bool flag = false;
  Menu menu(nullptr, "Menu");
  menu.AddToggleItem("Show Names", &flag);
  for (bool expected : {true, false, true}) {
    menu.OpenAtPoint(nullptr, 50, 50, nullptr);
    input_.LeftClickAt(60, 55);
    EXPECT_EQ(flag, expected);
  }
}

TEST_F(MenuTest, ALeafWithoutActionTellsTheTopMenusParentWithTheTopMenu) {
  ChildActivationLog sink;
  Menu* menu = new Menu(&sink, "Menu");
  Menu* sub = new Menu(menu, "More");
  Menu::AddItem(new Menu(sub, "Plain"), sub);
  Menu::AddItem(new Menu(sub, ""), sub);
  Menu::AddItem(sub, menu);
  menu->Open(nullptr);
  EXPECT_EQ(sub->Owner(), menu);
  EXPECT_EQ(sub->Items()[0]->Owner(), sub);

  // The leaf is chosen as from the sub-menu: reported up the owners, then to the parent as the menu.
  sub->Items()[0]->Click();
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0], menu);

  sub->Items()[1]->Click();  // empty text and no action: nothing but closing
  EXPECT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(Toolkit().Input.capture, nullptr);
  delete menu;  // deletes its items
}

TEST_F(MenuTest, ASubMenuTracksThePointerBesideItsRowAndRunsItsItem) {
  Menu menu(nullptr, "Menu");
  menu.AddCallbackItem("Leaf", nullptr);
  Menu* sub = new Menu(&menu, "More");
  std::string ran;
  Control* seenTarget = nullptr;
  sub->AddCallbackItem("Deep", [&](const std::string& text, Control* target) {
    ran = text;
    seenTarget = target;
  });
  Menu::AddItem(sub, &menu);
  Control target(nullptr, "Target", 0, 0, 1, 1);
  menu.OpenAtPoint(nullptr, 100, 100, &target);
  const int menuWidth = menu.GetWidth();

  input_.MoveTo(110, 100 + kLine + 5);  // the sub-menu's row
  ASSERT_EQ(menu.HighlightedItem(), 1);
  // The sub-menu hangs at the right of its row; the pointer over its first row highlights it.
  input_.MoveTo(100 + menuWidth + 10, 100 + kLine + 7);
  EXPECT_EQ(menu.HighlightedItem(), 1);
  EXPECT_EQ(sub->HighlightedItem(), 0);
  input_.LeftClickAt(100 + menuWidth + 10, 100 + kLine + 7);
  EXPECT_EQ(ran, "Deep");
  EXPECT_EQ(seenTarget, &target);
  EXPECT_FALSE(menu.IsOpen());
}

}  // namespace

}  // namespace menu_test
