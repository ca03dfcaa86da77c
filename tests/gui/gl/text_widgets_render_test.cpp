// Text boxes, drop-down boxes and list boxes drawn into the frame and read back, with the
// monospaced fonts (8 pixels a character, 18 a line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/DropDownBox.h"
#include "gui/ListBox.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace text_widgets_render_test {

namespace {

constexpr int kChar = ScopedMonoFonts::kChar;
constexpr int kLine = ScopedMonoFonts::kLine;
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kRed{255, 0, 0, 255};

bool IsSelectionColour(ColorRGBA p) { return p.b > 160 && p.b - p.r > 60 && p.b - p.g > 60; }
bool IsWhiteText(ColorRGBA p) { return p.r > 200 && p.g > 200 && p.b > 200; }

class TextWidgetsRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    savedCaret_ = Toolkit().Window.CaretVisible;
  }
  void TearDown() override {
    Toolkit().Window.CaretVisible = savedCaret_;
    GLTestFixture::TearDown();
  }

  // Columns of [x0, x1] x [y0, y1] holding a pixel that passes the test: first and last, -1 for none.
  template <typename Test>
  std::pair<int, int> ColumnsWhere(int x0, int x1, int y0, int y1, Test test) const {
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x) {
      for (int y = y0; y <= y1; ++y) {
        if (!test(PixelAt(x, y))) continue;
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
    return {first, last};
  }

  ScopedMonoFonts fonts_;  // after the fixture's set-up: the glyphs get their lists
  Control root_{nullptr, "root", 0, 0, kWidth, kHeight};

 private:
  bool savedCaret_ = false;
};

// A red block standing where an open list will lie.
class RedBlock : public Control {
 public:
  using Control::Control;
  void OnDraw() override { FillRect(kRed); }
};

TEST_F(TextWidgetsRender, SelectionIsDrawnInTheSelectionColour) {
  // Box at (20, 40): its text starts at x 24 on rows 40..57; characters 1..3 are selected.
  TextBox box(&root_, "Box", 40, 20, 200, false, false, CaseMode::AsTyped);
  root_.AddChild(&box);
  ScopedGuiState state(&root_, kWidth, kHeight);
  box.SetText("MMMMMM");
  box.anchor = 1;
  box.caret = 4;
  RenderFrame([&] { root_.Render(); });

  const auto [selectedFrom, selectedTo] = ColumnsWhere(23, 218, 41, 56, IsSelectionColour);
  EXPECT_GE(selectedFrom, 24 + kChar);
  EXPECT_LE(selectedTo, 24 + 4 * kChar);
  EXPECT_GT(selectedTo - selectedFrom, 2 * kChar) << "three letters in the selection colour";
  // White letters only outside the selection.
  for (int x = 24 + kChar + 1; x < 24 + 4 * kChar - 1; ++x)
    for (int y = 41; y <= 56; ++y) ASSERT_FALSE(IsWhiteText(PixelAt(x, y))) << x << ", " << y;
  EXPECT_NE(ColumnsWhere(23, 218, 41, 56, IsWhiteText).first, -1) << "the other letters in white";
}

TEST_F(TextWidgetsRender, CaretOnlyWhileFocusedAndTheCaretFlagIsOn) {
  // Between the blanks of "a    b": the caret at 3 stands at x 24 + 24, where no glyph reaches.
  TextBox box(&root_, "Box", 40, 20, 200, false, false, CaseMode::AsTyped);
  root_.AddChild(&box);
  ScopedGuiState state(&root_, kWidth, kHeight);
  box.SetText("a    b");
  box.caret = box.anchor = 3;
  struct Case {
    bool focused, flag, bar;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    c.focused ? box.TakeFocus() : box.DropFocus();
    Toolkit().Window.CaretVisible = c.flag;
    RenderFrame([&] { root_.Render(); });
    EXPECT_EQ(static_cast<bool>(AnyPixelIs(24 + 3 * kChar - 1, 44, 24 + 3 * kChar + 1, 52, kWhite, 40)), c.bar)
        << "focused " << c.focused << ", flag " << c.flag;
  }
}

TEST_F(TextWidgetsRender, AnOpenDropDownIsDrawnOverItsSibling) {
  // The box's line is y 40..57; its open list of three rows reaches down to y 111 over the block.
  Control form(&root_, "form", 0, 0, kWidth, kHeight);
  root_.AddChild(&form);
  RedBlock block(&form, "block", 60, 20, 120, 60);
  DropDownBox box(&form, "Choice", 40, 20, 120);
  form.AddChild(&block);
  form.AddChild(&box);
  for (const char* label : {"One", "Two", "Three"}) box.AddItem(DropDownItem(label, label));
  ScopedGuiState state(&root_, kWidth, kHeight);

  root_.Update();
  RenderFrame([&] { root_.Render(); });
  EXPECT_TRUE(PixelIs(120, 85, kRed)) << "closed: the block shows";

  box.Click();
  root_.Update();
  ASSERT_TRUE(box.IsOpen());
  RenderFrame([&] { root_.Render(); });
  EXPECT_FALSE(AnyPixelIs(22, 60, 138, 110, kRed, 40)) << "the list covers the block";
  EXPECT_TRUE(PixelIs(120, 116, kRed)) << "the block below the list still shows";
  const auto [labelFrom, labelTo] = ColumnsWhere(23, 138, 2 * kLine + 40 + 2, 3 * kLine + 40 - 2, IsWhiteText);
  EXPECT_GE(labelFrom, 22) << "the label of row 1 (\"Two\")";
  EXPECT_LE(labelTo, 22 + 3 * kChar);
}

TEST_F(TextWidgetsRender, AListBoxScrolledByItsSlider) {
  // Five rows fit into 90 pixels; row 15 ("Row15", selected, in the selection colour) comes to
  // the top when the slider is at its end: offset (20 - 5) x 1 x 18 = 270 = 15 rows.
  float scroll = 0;
  ListBox list(&root_, "List", 40, 20, 120, 90);
  Slider bar(&root_, "Bar", 40, 140, 16, 90, false);
  root_.AddChild(&list);
  root_.AddChild(&bar);
  bar.Bind(&scroll, 0, 1, 0);
  list.SetScrollBar(&bar);
  for (int i = 0; i < 20; ++i) {
    const std::string label = (i < 10 ? "Row0" : "Row") + std::to_string(i);
    list.AddItem(DropDownItem(label, label));
  }
  list.SelectLabel("Row15");
  ScopedGuiState state(&root_, kWidth, kHeight);

  root_.Update();
  RenderFrame([&] { root_.Render(); });
  EXPECT_EQ(ColumnsWhere(23, 138, 41, 127, IsSelectionColour).first, -1) << "row 15 is out of sight";
  EXPECT_NE(ColumnsWhere(23, 138, 42, 42 + kLine - 2, IsWhiteText).first, -1) << "row 0 at the top";

  scroll = 1;
  root_.Update();
  RenderFrame([&] { root_.Render(); });
  const auto [from, to] = ColumnsWhere(23, 138, 42, 42 + kLine - 2, IsSelectionColour);
  EXPECT_GE(from, 22) << "row 15 at the top";
  EXPECT_LE(to, 22 + 5 * kChar);
  EXPECT_EQ(ColumnsWhere(23, 138, 42 + kLine, 127, IsSelectionColour).first, -1) << "only there";
}

// A megabyte in a text box (selected from its second character to its end), as a drop-down box's
// chosen entry and as a list box's row drew every character each frame, far past the box. Now
// each draws only what its width shows: the box looks exactly as it does with the first 40
// characters (320 pixels, past every box's edge), selection included.
TEST_F(TextWidgetsRender, AMegabyteInATextBoxADropDownOrAListBoxShowsAsItsFirstCharactersDo) {
  std::string megabyte;
  while (megabyte.size() < (1u << 20)) megabyte += "Mi ";
  const std::string first = megabyte.substr(0, 40);
  TextBox box(&root_, "Box", 10, 20, 200, false, false, CaseMode::AsTyped);
  DropDownBox choice(&root_, "Choice", 60, 20, 200);
  ListBox list(&root_, "List", 110, 20, 200, 40);
  for (Control* control : {static_cast<Control*>(&box), static_cast<Control*>(&choice), static_cast<Control*>(&list)})
    root_.AddChild(control);
  ScopedGuiState state(&root_, kWidth, kHeight);
  box.TakeFocus();
  Toolkit().Window.CaretVisible = false;
  const auto show = [&](const std::string& text) {
    box.SetText(text);
    box.anchor = 1;
    box.caret = static_cast<int32_t>(text.size());
    choice.Clear();
    choice.AddItem(DropDownItem(text, "one"));
    choice.SelectFirst();
    list.Clear();
    list.AddItem(DropDownItem(text, "one"));
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    std::vector<ColorRGBA> pixels;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
  };
  const std::vector<ColorRGBA> shown_first = show(first);
  const std::vector<ColorRGBA> shown_megabyte = show(megabyte);
  int different = 0;
  for (std::size_t i = 0; i < shown_first.size(); ++i)
    different += shown_first[i].r != shown_megabyte[i].r || shown_first[i].g != shown_megabyte[i].g ||
                 shown_first[i].b != shown_megabyte[i].b;
  EXPECT_EQ(different, 0);
  EXPECT_NE(ColumnsWhere(30, 210, 11, 26, IsSelectionColour).first, -1) << "the selection shows";
  EXPECT_NE(ColumnsWhere(22, 210, 62, 76, IsWhiteText).first, -1) << "the chosen entry shows";
  EXPECT_NE(ColumnsWhere(22, 210, 112, 126, IsWhiteText).first, -1) << "the row shows";
}

}  // namespace

}  // namespace text_widgets_render_test
