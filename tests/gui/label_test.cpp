// Labels: self-sizing, wrapping and its heights, ellipsis, empty texts, re-flow on layout, size
// answers, clicks, and "Read This" through the shared context menu. DefaultFont: DejaVu Sans Mono,
// 8 pixels a character, line height 18; margins 4 left and right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ChildActivationLog.h"
#include "gui/InputDispatch.h"
#include "gui/Label.h"
#include "gui/Menu.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace label_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int kChar = ScopedMonoFonts::kChar;

class LabelTest : public testing::Test {
 protected:
  ScopedMonoFonts font_;
  ScopedFakeSpeech speech_;
  ChildActivationLog root_{"Document"};
  ScopedGuiState gui_{&root_, 800, 600};
  ScriptedInput input_;
};

TEST_F(LabelTest, AZeroWidthLabelSizesItselfToOneLine) {
  struct Case {
    const char* text;
    int width, natural;
  };
  const Case cases[] = {
      {"OK", (16 + 8) / 4 * 4 + 4, 16 + 8},      // 24 -> 28
      {"Hello", (40 + 8) / 4 * 4 + 4, 40 + 8},   // 48 -> 52
      {"", 0, 0},                                // nothing to size to
  };
  for (const Case& c : cases) {
    Label label(&root_, "L", 0, 0, 0, c.text, kLabelLeft);
    EXPECT_EQ(label.GetWidth(), c.width) << c.text;
    EXPECT_EQ(label.GetHeight(), kLine);
    EXPECT_EQ(label.NaturalWidth(), c.natural) << c.text;
    EXPECT_TRUE(label.Lines().empty());
  }
}

TEST_F(LabelTest, AWideLabelWrapsGrowsAndShrinksBackKeepingItsWidth) {
  Label label(&root_, "L", 0, 0, 200, "", kLabelLeft);  // wraps at 192: 24 characters
  const std::string three = "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffff";
  // The natural width counts the whole text on one line, plus the margins.
  EXPECT_EQ(label.SetText(three), static_cast<int>(three.size()) * kChar + 8);
  ASSERT_EQ(label.Lines().size(), 3u);
  EXPECT_EQ(label.Lines()[0], "aaaaaaaaaa bbbbbbbbbb ");
  EXPECT_EQ(label.GetHeight(), 3 * kLine + 4);
  EXPECT_EQ(label.GetWidth(), 200);

  EXPECT_EQ(label.SetText("short"), 5 * kChar + 8);
  EXPECT_TRUE(label.Lines().empty());
  EXPECT_EQ(label.GetHeight(), kLine);
  EXPECT_EQ(label.GetWidth(), 200);

  label.SetText("one\ntwo");  // a line break wraps too
  EXPECT_EQ(label.Lines().size(), 2u);
  label.SetText("");  // an empty text clears the lines; only the margins remain
  EXPECT_TRUE(label.Lines().empty());
  EXPECT_EQ(label.GetHeight(), kLine);
  EXPECT_EQ(label.NaturalWidth(), 8);
}

// The natural width of a text of several lines counted all its lines end to end, so a panel sized
// to it (the network panel's detail text) spanned the window. Now it is its widest line's.
TEST_F(LabelTest, ATextOfSeveralLinesIsAsWideAsItsWidestLine) {
  Label label(&root_, "L", 0, 0, 1000, "", kLabelLeft);
  EXPECT_EQ(label.SetText("one\nthree\ntwo\n"), 5 * kChar + 8);
  EXPECT_EQ(label.NaturalWidth(), 5 * kChar + 8);
  EXPECT_EQ(label.SetText("three\n\none"), 5 * kChar + 8) << "an empty line among them";
}

TEST_F(LabelTest, EllipsisModeShortensTheStoredTextToOneLine) {
  Label label(&root_, "L", 0, 0, 100, "", kLabelLeft);
  label.SetEllipsis(true);
  label.SetText("a text much wider than the label");
  EXPECT_EQ(label.Text().substr(label.Text().size() - 3), "...");
  EXPECT_LT(Toolkit().DefaultFont->TextWidth(label.Text()), 100 - 8);
  EXPECT_TRUE(label.Lines().empty());
  EXPECT_EQ(label.GetHeight(), kLine);
  label.SetText("fits");
  EXPECT_EQ(label.Text(), "fits");
}

TEST_F(LabelTest, LayoutReflowsTheTextToANewWidthAndSizeAnswersFollowTheWidth) {
  Label label(&root_, "L", 0, 0, 400, "aaaaaaaaaa bbbbbbbbbb cccccccccc", kLabelLeft);
  EXPECT_TRUE(label.Lines().empty());
  label.SetWidth(100);
  label.Relayout();
  EXPECT_EQ(label.Lines().size(), 3u);
  EXPECT_EQ(label.GetHeight(), 3 * kLine + 4);
  EXPECT_EQ(label.WidthAtLeast(500), 100);
  EXPECT_EQ(label.MinimumWidth(), 100);
  EXPECT_EQ(label.MinimumHeight(), 3 * kLine + 4);

  Label empty(&root_, "E", 0, 0, 0, "", kLabelLeft);  // width 0 takes what a layout offers
  EXPECT_EQ(empty.WidthAtLeast(500), 500);
  EXPECT_EQ(empty.MinimumWidth(), 0);
}

// A form that sets its label every frame (the key form's highlighted name, which a page's link
// text can be) wrapped a long text again each time. Now the same text at the same width and height
// is wrapped once; anything else that changed (the text past SetText, the width, the height, the
// mode) is wrapped again. A megabyte of ellipsis text fits by measuring what fits.
TEST_F(LabelTest, AMegabyteIsWrappedOnceAndAgainOnlyWhenTextWidthOrHeightChanged) {
  std::string words;
  while (words.size() < (1u << 20)) words += "abc ";  // 24 characters a line: six words
  Label label(&root_, "L", 0, 0, 200, "", kLabelLeft);
  label.SetText(words);
  const std::size_t lines = label.Lines().size();
  ASSERT_EQ(lines, (words.size() + 23) / 24);
  EXPECT_EQ(label.GetHeight(), static_cast<int>(lines) * kLine + 4);
  label.SetText(words);
  label.Relayout();
  EXPECT_EQ(label.Lines().size(), lines) << "the same text again";

  label.SetHeight(kLine);  // a layout's doing
  label.SetText(words);
  EXPECT_EQ(label.GetHeight(), static_cast<int>(lines) * kLine + 4) << "the height is the text's again";
  label.SetWidth(104);  // 12 characters: three words
  label.Relayout();
  EXPECT_EQ(label.Lines().size(), (words.size() + 11) / 12);
  label.Control::SetText("one two");
  label.Relayout();
  EXPECT_TRUE(label.Lines().empty()) << "a text set past SetText is wrapped at the next layout";
  label.SetText("one two three four");
  EXPECT_EQ(label.Lines().size(), 2u);

  Label fitted(&root_, "F", 0, 0, 200, "", kLabelLeft);
  fitted.SetEllipsis(true);
  fitted.SetText(words);
  EXPECT_EQ(fitted.Text(), words.substr(0, 20) + "...");
}

TEST_F(LabelTest, ALeftClickReportsToTheParentUnlessDisabled) {
  auto* label = new Label(&root_, "Caption", 100, 100, 0, "Caption", kLabelLeft);
  root_.AddChild(label);
  Control focused(nullptr);
  SetKeyboardFocus(&focused);
  input_.LeftClickAt(110, 105);
  EXPECT_EQ(root_.Names(), "Caption");
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
  label->Disable();
  input_.LeftClickAt(110, 105);
  EXPECT_EQ(root_.Names(), "Caption");
  delete label;
}

TEST_F(LabelTest, ReadThisSpeaksTheClickedLabelsCurrentText) {
  auto* first = new Label(&root_, "First", 100, 100, 0, "First label", kLabelLeft);
  auto* second = new Label(&root_, "Second", 200, 100, 0, "Second", kLabelLeft);
  root_.AddChild(first);
  root_.AddChild(second);
  ASSERT_EQ(first->ContextMenu(), second->ContextMenu());  // one shared menu
  Menu* menu = first->ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Name(), "LabelContextMenu");
  ASSERT_EQ(menu->Items().size(), 1u);
  EXPECT_EQ(menu->Items()[0]->Text(), "Read This");

  second->SetText("Gr\xFC\xDF" "e");
  input_.RightClickAt(110, 205);
  ASSERT_TRUE(menu->IsOpen());
  EXPECT_EQ(menu->Target(), second);
  input_.LeftClickAt(115, 210);  // the menu opened at the pointer: its only row
  EXPECT_EQ(speech_.spoken, std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F" "e"});
  EXPECT_FALSE(menu->IsOpen());
  delete second;
  delete first;
}

TEST_F(LabelTest, ReadThisWithoutAVoiceDoesNothing) {
  ScopedFakeSpeech silent(false);
  auto* label = new Label(&root_, "L", 100, 100, 0, "Text", kLabelLeft);
  root_.AddChild(label);
  input_.RightClickAt(110, 105);
  input_.LeftClickAt(115, 110);
  EXPECT_TRUE(silent.spoken.empty());
  EXPECT_TRUE(speech_.spoken.empty());
  delete label;
}

}  // namespace

}  // namespace label_test
