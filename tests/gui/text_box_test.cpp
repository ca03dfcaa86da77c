// Text boxes driven by key scripts through the window-message path (tests/gui/KeyScript.h) with a
// monospaced font (8 pixels a character, 18 a line) and a fake clipboard: text, caret, anchor,
// history and the parent's notifications out.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/ChildActivationLog.h"
#include "gui/CursorShape.h"
#include "gui/KeyScript.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "platform/Clipboard.h"
#include "platform/VirtualKeys.h"
#include "support/FakeCursorSink.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace text_box_test {

namespace {

constexpr int kChar = ScopedMonoFonts::kChar;
constexpr int kLine = ScopedMonoFonts::kLine;

enum class Kind { Single, Multi, Wrapped };

// The box sits at (20, 10) in a form at (40, 30): window x of its text start is 64 (left margin 4),
// its top at window y 40. A wrapped box is 50 wide: 42 pixels, five characters, per line.
struct Scene {
  explicit Scene(Kind kind, CaseMode mode = CaseMode::AsTyped)
      : box(&form, "Box", 10, 20, kind == Kind::Wrapped ? 50 : 200, kind != Kind::Single, kind == Kind::Wrapped,
            mode) {
    root.AddChild(&form);
    form.AddChild(&box);
    box.SetHeight(100);
    box.TakeFocus();
  }
  std::string History() const {
    std::string joined;
    for (const std::string& entry : box.history) joined += (joined.empty() ? "" : "|") + entry;
    return joined;
  }

  ScopedMonoFonts fonts;
  Control root{nullptr, "root", 0, 0, 800, 600};
  ChildActivationLog form{"form", 30, 40, 400, 300};
  ScopedGuiState state{&root};
  platform::ScopedFakeClipboard clipboard;
  TextBox box;
  ScriptedInput input;
};

constexpr int kTextLeft = 64;
constexpr int kBoxTop = 40;

}  // namespace

// start text (set with SetText, caret at its end), script -> text, caret, anchor, notifications
TEST(TextBoxKeys, EditingAndCaretMotion) {
  struct Case {
    Kind kind;
    const char* start;
    const char* script;
    const char* text;
    int caret, anchor, notified;
  } cases[] = {
      // Typing, deleting, word jumps and selections on one line.
      {Kind::Single, "", "abc", "abc", 3, 3, 3},
      {Kind::Single, "", "abc{BS}", "ab", 2, 2, 4},
      {Kind::Single, "", "abc{BS}{Home}{Del}", "b", 0, 0, 5},
      {Kind::Single, "ab", "{Home}{BS}", "ab", 0, 0, 1},
      {Kind::Single, "ab", "{Del}", "ab", 2, 2, 1},
      {Kind::Single, "abc def", "{C-Left}", "abc def", 3, 3, 0},
      {Kind::Single, "abc def", "{C-Left}{C-Left}", "abc def", 0, 0, 0},
      {Kind::Single, "abc def", "{Home}{C-Right}", "abc def", 3, 3, 0},
      {Kind::Single, "abc def", "{@4}{C-Right}", "abc def", 7, 7, 0},
      {Kind::Single, "abcd", "{CS-Left}", "abcd", 0, 4, 0},
      {Kind::Single, "abcd", "{Home}{S-Right}{S-Right}", "abcd", 2, 0, 0},
      {Kind::Single, "abcd", "{Home}{S-Right}{S-Right}x", "xcd", 1, 1, 1},
      {Kind::Single, "abcd", "{@1,3}{Left}", "abcd", 2, 2, 0},
      {Kind::Single, "abcd", "{@1,3}{BS}", "ad", 1, 1, 1},
      {Kind::Single, "abcd", "{^A}{Del}", "", 0, 0, 1},
      {Kind::Single, "ab", "{End}{Right}", "ab", 2, 2, 0},
      {Kind::Single, "", "{Left}{Right}{Up}{Down}", "", 0, 0, 0},
      {Kind::Single, "ab\ncd", "{Home}{S-End}", "ab\ncd", 5, 0, 0},
      // Enter only tells the parent, Escape is swallowed, Tab only collapses the selection.
      {Kind::Single, "ab", "{Enter}", "ab", 2, 2, 1},
      {Kind::Single, "ab", "{Esc}", "ab", 2, 2, 0},
      {Kind::Single, "abcd", "{@1,3}{Tab}", "abcd", 3, 3, 0},

      // Lines "abc\n", "de\n", "fghij\n" (the last line feed is the display line's own).
      {Kind::Multi, "abc\nde\nfghij", "{Up}", "abc\nde\nfghij", 6, 6, 0},
      {Kind::Multi, "abc\nde\nfghij", "{Up}{Up}", "abc\nde\nfghij", 2, 2, 0},
      {Kind::Multi, "abc\nde\nfghij", "{@1}{Down}{Down}", "abc\nde\nfghij", 8, 8, 0},
      {Kind::Multi, "abc\nde\nfghij", "{Down}", "abc\nde\nfghij", 12, 12, 0},
      {Kind::Multi, "abc\nde\nfghij", "{@5}{Home}", "abc\nde\nfghij", 4, 4, 0},
      {Kind::Multi, "abc\nde\nfghij", "{@5}{End}", "abc\nde\nfghij", 6, 6, 0},
      {Kind::Multi, "abc\nde\nfghij", "{@5}{S-Home}", "abc\nde\nfghij", 4, 5, 0},
      {Kind::Multi, "abc\nde\nfghij", "{@5}{C-Home}", "abc\nde\nfghij", 0, 0, 0},
      {Kind::Multi, "abc\nde\nfghij", "{@5}{C-End}", "abc\nde\nfghij", 12, 12, 0},
      {Kind::Multi, "abc\nde\nfghij", "{End}", "abc\nde\nfghij", 12, 12, 0},
      // Behind a final line feed: End stays at the end of the text.
      {Kind::Multi, "ab\n", "{End}", "ab\n", 3, 3, 0},
      {Kind::Multi, "ab\n", "{Up}", "ab\n", 0, 0, 0},

      // Lines "abc ", "def ", "ghi": Home and End go to the ends of the text.
      {Kind::Wrapped, "abc def ghi", "{@9}{Up}", "abc def ghi", 5, 5, 0},
      {Kind::Wrapped, "abc def ghi", "{@1}{Down}", "abc def ghi", 5, 5, 0},
      {Kind::Wrapped, "abc def ghi", "{@5}{Home}", "abc def ghi", 0, 0, 0},
      {Kind::Wrapped, "abc def ghi", "{@5}{End}", "abc def ghi", 11, 11, 0},

      // Tab on one line inserts or (Shift) removes a tab.
      {Kind::Multi, "ab", "{@1}{Tab}", "a\tb", 2, 2, 0},
      {Kind::Multi, "abc", "{@1,2}{Tab}", "a\tc", 2, 2, 0},
      {Kind::Multi, "a\tb", "{@2}{S-Tab}", "ab", 1, 1, 0},
      {Kind::Multi, "ab", "{@1}{S-Tab}", "ab", 1, 1, 0},
      // Over several lines: indent and outdent each line; the ends stay on their characters.
      {Kind::Multi, "ab\ncd\nef", "{@1,4}{Tab}", "\tab\n\tcd\nef", 6, 2, 0},
      {Kind::Multi, "ab\ncd\nef", "{@4,1}{Tab}", "\tab\n\tcd\nef", 2, 6, 0},
      {Kind::Multi, "\tab\n\tcd\nef", "{@2,6}{S-Tab}", "ab\ncd\nef", 4, 1, 0},
      {Kind::Multi, " a\n b", "{@1,4}{S-Tab}", "a\nb", 2, 0, 0},
      // An empty line keeps its line feed, and the later end loses only the removed tabs.
      {Kind::Multi, "\ta\n\n\tb", "{@1,6}{S-Tab}", "a\n\nb", 4, 0, 0},
      // An end at the start of the first line stays on that line.
      {Kind::Multi, "x\n\ta\n\tb", "{@2,7}{S-Tab}", "x\na\nb", 5, 2, 0},

      // Enter: the new line takes the tabs of the line it broke.
      {Kind::Multi, "\tab", "{Enter}", "\tab\n\t", 5, 5, 1},
      {Kind::Multi, "\t\tab", "{@3}{Enter}", "\t\ta\n\t\tb", 6, 6, 1},
      {Kind::Multi, "ab", "{@1,2}{Enter}", "a\n", 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.start << "\" " << c.script);
    auto scene = std::make_unique<Scene>(c.kind);
    if (*c.start != '\0') scene->box.SetText(c.start);
    PlayKeys(scene->input, scene->box, c.script);
    EXPECT_EQ(scene->box.GetText(), c.text);
    EXPECT_EQ(scene->box.caret, c.caret);
    EXPECT_EQ(scene->box.anchor, c.anchor);
    EXPECT_EQ(scene->form.reports.size(), static_cast<size_t>(c.notified));
  }
}

TEST(TextBoxKeys, AutoIndentOffBreaksWithoutTabs) {
  Scene scene(Kind::Multi);
  scene.box.autoIndent = false;
  scene.box.SetText("\tab");
  PlayKeys(scene.input, scene.box, "{Enter}");
  EXPECT_EQ(scene.box.GetText(), "\tab\n");
  EXPECT_EQ(scene.box.caret, 4);
}

// case mode, digit filter, script, clipboard -> text, whether the last key was handled
TEST(TextBoxKeys, CaseModesAndCharacterFilter) {
  struct Case {
    CaseMode mode;
    bool digitsOnly;
    const char* script;
    const char* clipboard;
    const char* text;
  } cases[] = {
      {CaseMode::Upper, false, "abC1", "", "ABC1"},
      {CaseMode::Lower, false, "AbC1", "", "abc1"},
      {CaseMode::AsTyped, true, "1a2", "", "12"},
      // Pasted text is neither filtered nor cased.
      {CaseMode::AsTyped, true, "1{^V}", "x", "1x"},
      {CaseMode::Upper, false, "a{^V}", "bc", "Abc"},
      // The default filter takes printable ASCII only: no control characters, no Latin-1 letters.
      {CaseMode::AsTyped, false, "a\x02\xE9z", "", "az"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto scene = std::make_unique<Scene>(Kind::Single, c.mode);
    if (c.digitsOnly) scene->box.charFilter = &isdigit;
    scene->clipboard.SetContent(c.clipboard);
    PlayKeys(scene->input, scene->box, c.script);
    EXPECT_EQ(scene->box.GetText(), c.text);
  }

  Scene upper(Kind::Single, CaseMode::Upper);
  upper.box.SetText("mixed Case");
  EXPECT_EQ(upper.box.GetText(), "MIXED CASE");
}

TEST(TextBoxKeys, OnKeyReportsWhatItHandled) {
  Scene scene(Kind::Single);
  scene.box.charFilter = &isdigit;
  EXPECT_TRUE(scene.box.OnKey('7'));
  EXPECT_FALSE(scene.box.OnKey('a'));  // refused by the filter: nothing changes
  EXPECT_EQ(scene.box.GetText(), "7");
  EXPECT_TRUE(scene.box.OnKey(27));               // Escape
  EXPECT_TRUE(scene.box.OnKey(256 + platform::vk::kLeft));
  EXPECT_FALSE(scene.box.OnKey(256 + platform::vk::kBack));  // the key-down; the character does the work
  EXPECT_FALSE(scene.box.OnKey(256 + platform::vk::kF1));
  EXPECT_EQ(scene.box.GetText(), "7");

  scene.box.charFilter = nullptr;  // every character
  EXPECT_TRUE(scene.box.OnKey(2));
  EXPECT_EQ(scene.box.GetText(), std::string("\x02") + "7");
}

// start (SetText, or none), script, clipboard -> text, caret, history, current entry
TEST(TextBoxKeys, UndoHistoryOfWholeTexts) {
  struct Case {
    const char* start;
    const char* script;
    const char* clipboard;
    const char* text;
    int caret;
    const char* history;
    int index;
  } cases[] = {
      {nullptr, "ab", "", "ab", 2, "a|ab", 1},
      {nullptr, "ab{^Z}", "", "a", 1, "a|ab", 0},
      {nullptr, "ab{^Z}{^Z}", "", "a", 1, "a|ab", 0},  // never before the first text
      {nullptr, "ab{^Z}{^Y}", "", "ab", 1, "a|ab", 1},
      {nullptr, "ab{^Z}{^Y}{^Y}", "", "ab", 1, "a|ab", 1},
      {nullptr, "ab{^Z}c", "", "ac", 2, "a|ac", 1},  // the undone entry is dropped
      {nullptr, "ab{Left}{Home}{^A}{^C}{Esc}", "", "ab", 2, "a|ab", 1},
      {nullptr, "a{^V}", "xyz", "axyz", 1, "a|axyz", 1},  // one entry per paste
      {"abc", "{^Z}", "", "abc", 3, "abc", 0},            // a new box's first SetText is the oldest
      {"", "{BS}", "", "", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto scene = std::make_unique<Scene>(Kind::Single);
    if (c.start != nullptr) scene->box.SetText(c.start);
    scene->clipboard.SetContent(c.clipboard);
    PlayKeys(scene->input, scene->box, c.script);
    EXPECT_EQ(scene->box.GetText(), c.text);
    EXPECT_EQ(scene->box.caret, c.caret);
    EXPECT_EQ(scene->History(), c.history);
    EXPECT_EQ(scene->box.historyIndex, c.index);
  }

  Scene scene(Kind::Single);
  PlayKeys(scene.input, scene.box, "ab");
  scene.box.SetText("xyz");
  EXPECT_EQ(scene.History(), "a|ab|xyz");
  EXPECT_EQ(scene.box.caret, 3);
  PlayKeys(scene.input, scene.box, "{^Z}");
  EXPECT_EQ(scene.box.GetText(), "ab");
}

// start, script, clipboard before -> text, caret, anchor, clipboard after (UTF-8, CR LF lines)
TEST(TextBoxKeys, CutCopyAndPasteThroughTheClipboard) {
  struct Case {
    Kind kind;
    const char* start;
    const char* script;
    std::optional<std::string> before;
    const char* text;
    int caret, anchor;
    std::optional<std::string> after;
  } cases[] = {
      {Kind::Single, "abc", "{^A}{^C}", "old", "abc", 3, 0, "abc"},
      {Kind::Single, "abc", "{^C}", "old", "abc", 3, 3, "abc"},  // nothing selected: the whole text
      {Kind::Multi, "a\nb", "{^A}{^C}", "old", "a\nb", 3, 0, "a\r\nb"},
      {Kind::Single, "caf\xE9", "{^A}{^C}", "old", "caf\xE9", 4, 0, "caf\xC3\xA9"},
      {Kind::Single, "abcd", "{@1,3}{^X}", "old", "ad", 1, 1, "bc"},
      // Without a selection Cut takes the whole text and deletes the character after the caret.
      {Kind::Single, "abcd", "{@1}{^X}", "old", "acd", 1, 1, "abcd"},
      // The caret stays in front of pasted text; a line feed survives in a single-line box.
      {Kind::Single, "ab", "{@1}{^V}", "x\r\ny", "ax\nyb", 1, 1, "x\r\ny"},
      {Kind::Single, "abcd", "{@1,3}{^V}", "XY", "aXYd", 1, 1, "XY"},
      {Kind::Single, "ab", "{^A}{^V}", std::nullopt, "", 0, 0, std::nullopt},
      {Kind::Single, "", "{^V}", "a\x16" "b", "ab", 0, 0, "a\x16" "b"},
      {Kind::Single, "", "{^V}", "caf\xC3\xA9", "caf\xE9", 0, 0, "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.start << "\" " << c.script);
    auto scene = std::make_unique<Scene>(c.kind);
    scene->box.SetText(c.start);
    scene->clipboard.SetContent(c.before);
    PlayKeys(scene->input, scene->box, c.script);
    EXPECT_EQ(scene->box.GetText(), c.text);
    EXPECT_EQ(scene->box.caret, c.caret);
    EXPECT_EQ(scene->box.anchor, c.anchor);
    EXPECT_EQ(scene->clipboard.Content(), c.after);
  }
}

TEST(TextBoxMouse, ClickPlacesTheCaretTakesTheFocusAndTellsTheForm) {
  Scene scene(Kind::Single);
  FakeCursorSink cursor;
  scene.box.SetText("abcdef");
  scene.box.DropFocus();
  scene.input.LeftClickAt(kTextLeft + 2 * kChar + 1, kBoxTop + 5);
  EXPECT_EQ(cursor.Last(), kIBeamCursor);
  EXPECT_EQ(Toolkit().KeyboardFocus, &scene.box);
  EXPECT_EQ(scene.box.caret, 2);
  EXPECT_EQ(scene.box.anchor, 2);
  ASSERT_FALSE(scene.form.reports.empty());
  EXPECT_EQ(scene.form.reports.back(), &scene.box);

  // Shift+click extends the selection; a drag selects from the press to the pointer.
  scene.input.KeyDown(platform::vk::kShift);
  scene.input.LeftClickAt(kTextLeft + 5 * kChar + 1, kBoxTop + 5);
  scene.input.KeyUp(platform::vk::kShift);
  EXPECT_EQ(scene.box.caret, 5);
  EXPECT_EQ(scene.box.anchor, 2);
  scene.input.LeftDrag(kTextLeft + kChar + 1, kBoxTop + 5, kTextLeft + 4 * kChar + 1, kBoxTop + 5, 3);
  EXPECT_EQ(scene.box.anchor, 1);
  EXPECT_EQ(scene.box.caret, 4);
  EXPECT_EQ(scene.box.GetSelectedText(), "bcd");
}

TEST(TextBoxMouse, ClickPicksTheLineBelowTheTopMargin) {
  // Clicks were once mapped with the top margin added, landing a line too low near the bottom of
  // a line. Line 1 starts 2 (margin) + 18 pixels below the box's top.
  struct Case {
    const char* text;
    int y, x;
    int caret;
  } cases[] = {
      {"ab\ncd\nef", kLine + 1, kChar + 1, 1},      // last pixel row of line 0
      {"ab\ncd\nef", kLine + 3, kChar + 1, 4},      // first rows of line 1
      {"ab\ncd\nef", 10 * kLine, 100, 8},           // below the last line: the last line
      {"ab\n\ncd", kLine + 5, 100, 3},              // right of an empty line: still on it
      {"ab\ncd", kLine + 5, 100, 5},                // right of the last line: its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " y " << c.y);
    auto scene = std::make_unique<Scene>(Kind::Multi);
    scene->box.SetText(c.text);
    scene->input.LeftClickAt(kTextLeft + c.x, kBoxTop + c.y);
    EXPECT_EQ(scene->box.caret, c.caret);
  }
}

TEST(TextBoxMouse, DisabledBoxLetsGoOfTheFocusAndTakesNoClicks) {
  Scene scene(Kind::Single);
  scene.box.SetText("abc");
  scene.box.Disable();
  scene.root.Update();
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
  scene.input.LeftClickAt(kTextLeft + 1, kBoxTop + 5);
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
  EXPECT_EQ(scene.box.caret, 3);
}

TEST(TextBoxState, SavesAndLoadsTheTextUnderItsName) {
  Scene scene(Kind::Single, CaseMode::Upper);
  scene.box.SetText("ABC");
  TiXmlElement saved("Form");
  EXPECT_TRUE(scene.box.SaveOrLoadState(true, 0, &saved));
  ASSERT_NE(saved.FirstChildElement("Box"), nullptr);
  EXPECT_STREQ(saved.FirstChildElement("Box")->Attribute("Text"), "ABC");
  EXPECT_FALSE(scene.box.SaveOrLoadState(true, 0, nullptr));

  TiXmlElement loaded("Form");
  auto* element = new TiXmlElement("Box");
  element->SetAttribute("Text", "typed low");
  loaded.LinkEndChild(element);
  EXPECT_TRUE(scene.box.SaveOrLoadState(false, 0, &loaded));
  EXPECT_EQ(scene.box.GetText(), "TYPED LOW");  // through SetText: cased, caret at the end
  EXPECT_EQ(scene.box.caret, 9);

  element->RemoveAttribute("Text");
  EXPECT_TRUE(scene.box.SaveOrLoadState(false, 0, &loaded));
  EXPECT_EQ(scene.box.GetText(), "");

  scene.box.SetText("KEEP?");
  TiXmlElement without("Form");
  EXPECT_TRUE(scene.box.SaveOrLoadState(false, 0, &without));
  EXPECT_EQ(scene.box.GetText(), "");  // a missing element empties the box
}

}  // namespace text_box_test
