// The master form's structure search box without a window: typing opens the drop-down list of
// matching structures (sized from the mono font: characters 8 wide, lines 18 high; a 600-pixel
// window shows 28 rows), Escape and emptying the text close it, Enter opens the single row's page
// or shows the results page, hovering a row highlights its structure, clicks on rows select or
// show and hide, clicks elsewhere close the list, and the text is the box's XML state.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/log_tail.h"
#include "platform/VirtualKeys.h"
#include "support/RecordingSceneActions.h"
#include "support/ScopedGuiState.h"
#include "tools/SearchBox.h"
#include "tools/StructureNameFixture.h"

namespace search_box_test {

namespace {

// Feeds keys, mouse events and updates straight into a SearchBox and reads back what it did. The
// fixture builds a bar holding the box over a table of five structures, and the tests share its
// helpers for typing, erasing and aiming at rows. Effects are read from the box's rows and
// selection, the recorded scene actions, the structures' states, the keyboard focus and the log.
// Typed text is followed by OnUpdate before the list is checked, and a further OnUpdate with the
// same text must leave a closed list closed.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int32_t kBoxTop = 7, kBoxLeft = 60, kBoxWidth = 100;

// Member order matters: the references into actions_ need it built first, and bar_ must exist
// before box_, which takes it as parent. The destructor body detaches the box while both are still
// alive.
class SearchBoxTest : public testing::Test {
 protected:
  SearchBoxTest() {
    bar_.AddChild(&box_);
    actions_.keyName = &keyName_;
    box_.SetActions(&actions_);
  }
  ~SearchBoxTest() override { bar_.RemoveChild(&box_); }

  // The cast keeps bytes above 127 from reaching OnKey as negative numbers. One OnUpdate follows
  // the whole text, so the list reflects the final text and not each letter.
  void Type(const std::string& text) {
    for (char c : text) box_.OnKey(static_cast<unsigned char>(c));
    box_.OnUpdate();
  }
  // Key 8 is Backspace, sent once per character to remove.
  void Erase(size_t count) {
    for (size_t i = 0; i < count; ++i) box_.OnKey(8);
    box_.OnUpdate();
  }
  // An event in the bar's space at the middle of list row `row` (-1: the box itself).
  static MouseEventArgs AtRow(int row, double x = kBoxLeft + 20) {
    MouseEventArgs event;
    event.x = x;
    // Rows start one line below the box's top, hence row + 1; the half line aims at the middle.
    // Row 0 gives 7 + 18 + 9 = 34 and row 1 gives 52.
    event.y = kBoxTop + (row + 1) * kLine + kLine / 2;
    return event;
  }
  static MouseEventArgs At(double x, double y) {
    MouseEventArgs event;
    event.x = x;
    event.y = y;
    return event;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> texts;
    for (const SearchResult& row : box_.Results) texts.push_back(SearchResultText(row));
    return texts;
  }
  // 0x80 is the bit that marks a key as down in the Windows key state. The state belongs to the
  // shared toolkit, so a test that presses Shift also releases it.
  void HoldShift(bool held) { Toolkit().Window.KeyState[platform::vk::kShift] = held ? 0x80 : 0; }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  ScopedNameTable names_{{
      {1001, true, "Left kidney", {}},
      {1002, true, "Liver", {}},
      {1003, true, "Lung", {"Pulmo"}},
      {1004, true, "Spleen", {"Lien"}},
      {1005, true, "Gallbladder", {}},
  }};
  Form bar_{&root_, "Bar", 0, 0, 600, 40, false};
  SearchBox box_{&bar_, "Searchbox", kBoxTop, kBoxLeft, kBoxWidth};
  RecordingSceneActions actions_;
  std::string& highlightedName_ = actions_.highlightedName;
  std::string keyName_;
  std::vector<int32_t>& openedPages_ = actions_.openedPages;
  const std::vector<std::pair<std::string, std::string>>& shownPages_ = actions_.resultsPages;
  LogTail log_;
};

TEST_F(SearchBoxTest, TypingOpensTheListAndEscapeClosesItUntilTheTextChanges) {
  EXPECT_EQ(box_.marginTop, 4);
  Type("li");
  // "Liver" starts with the text itself, while "Spleen" is found through its synonym "Lien", so
  // its row names both.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Liver", "Spleen aka Lien"}));
  // 15 characters of 8 pixels plus 50 and 8 make 178.
  EXPECT_EQ(box_.ListWidth, 15 * 8 + 50 + 8) << "the widest row, \"Spleen aka Lien\"";
  EXPECT_EQ(box_.ListHeight, 2 * kLine + 8);
  // 600 / 18 gives 33 whole lines, and five are held back, leaving 28.
  EXPECT_EQ(box_.MaxRows(), 28);
  box_.OnUpdate();
  EXPECT_EQ(Toolkit().KeyboardFocus, &box_) << "an open list keeps the focus";

  box_.OnKey(27);
  EXPECT_TRUE(box_.Results.empty());
  EXPECT_EQ(box_.GetText(), "li");
  EXPECT_TRUE(log_.Contains("Key Pressed (27, '\x1b')"));
  EXPECT_TRUE(log_.Contains("Key Pressed (VK_ESC)"));
  box_.OnUpdate();
  EXPECT_TRUE(box_.Results.empty()) << "the same text does not reopen the list";

  Type("v");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Liver"}));
  // Set by hand, as typing alone chooses nothing; without it the check for 0 below would prove
  // nothing.
  box_.SelectedUID = 1002;
  Erase(3);
  EXPECT_EQ(box_.GetText(), "");
  EXPECT_TRUE(box_.Results.empty());
  EXPECT_EQ(box_.SelectedUID, 0) << "emptying the text resets the choice";
  EXPECT_TRUE(box_.LastQuery.empty());
}

TEST_F(SearchBoxTest, EnterOpensTheSingleRowsPageOrShowsTheResultsPage) {
  Type("liv");
  box_.OnKey(13);
  EXPECT_EQ(openedPages_, (std::vector<int32_t>{1002}));
  EXPECT_EQ(box_.SelectedUID, 1002);
  EXPECT_TRUE(box_.Results.empty());
  EXPECT_TRUE(shownPages_.empty());
  EXPECT_TRUE(log_.Contains("Enter Key Hit - Navigating to URL"));

  // While a structure is chosen every search opens its page, whatever the text holds.
  Type("x");
  box_.RunSearch();
  EXPECT_EQ(openedPages_, (std::vector<int32_t>{1002, 1002}));

  box_.ClearSearch();
  EXPECT_EQ(box_.SelectedUID, 0);
  EXPECT_EQ(Toolkit().KeyboardFocus, &box_);
  // Matches all five structures, Gallbladder through a letter inside its name, so Enter has no
  // single row to open.
  Type("l");
  ASSERT_GT(box_.Results.size(), 1u);
  box_.OnKey(13);
  // Still the two earlier openings: with several rows Enter opens no structure page.
  EXPECT_EQ(openedPages_.size(), 2u);
  ASSERT_EQ(shownPages_.size(), 1u);
  EXPECT_EQ(shownPages_[0].first, StructureResultsPage(StructureNames(), "l"));
  EXPECT_EQ(shownPages_[0].second, "Your search for l returned the follow results: \n\n");
  EXPECT_TRUE(box_.Results.empty());
  box_.OnUpdate();
  EXPECT_TRUE(box_.Results.empty()) << "the text searched last is not searched again";
}

TEST_F(SearchBoxTest, HoveringARowHighlightsItsStructureAndNamesIt) {
  Type("l");
  ASSERT_EQ(Rows().front(), "Left kidney");
  MouseEventArgs overRow = AtRow(1);
  box_.OnMouseMove(overRow);
  EXPECT_TRUE(overRow.handled);
  EXPECT_EQ(box_.SelectedIndex, 1);
  EXPECT_EQ(Rows()[1], "Liver");
  EXPECT_TRUE(names_.State(1002).Highlighted);
  EXPECT_EQ(highlightedName_, "Liver");
  EXPECT_EQ(keyName_, "Liver");
  EXPECT_TRUE(box_.IsModal());

  MouseEventArgs nextRow = AtRow(0);
  box_.OnMouseMove(nextRow);
  EXPECT_FALSE(names_.State(1002).Highlighted) << "one highlight at a time";
  EXPECT_TRUE(names_.State(1001).Highlighted);

  // Right of the box's own width (still over the list) the selection stays.
  MouseEventArgs besideBox = AtRow(2, kBoxLeft + kBoxWidth + 10);
  box_.OnMouseMove(besideBox);
  EXPECT_EQ(box_.SelectedIndex, 0);
  MouseEventArgs away = At(700, 400);
  box_.OnMouseMove(away);
  EXPECT_FALSE(away.handled);
  EXPECT_EQ(box_.SelectedIndex, 0);
}

// Shift+click on a row shown on one side hides it on both; a second one shows it on both. The list
// stays open.
TEST_F(SearchBoxTest, ShiftClickOnARowShowsOrHidesItsStructure) {
  Type("lung");
  ObjectState& lung = names_.State(1003);
  lung.ShowLeft = true;
  HoldShift(true);
  MouseEventArgs first = AtRow(0);
  box_.OnLeftClick(first);
  EXPECT_TRUE(first.handled);
  EXPECT_FALSE(lung.ShowLeft);
  EXPECT_FALSE(lung.ShowRight);
  MouseEventArgs second = AtRow(0);
  box_.OnLeftClick(second);
  EXPECT_TRUE(lung.ShowLeft);
  EXPECT_TRUE(lung.ShowRight);
  MouseEventArgs belowRows =
      At(kBoxLeft + 20, kBoxTop + 2 * kLine + 5);  // in the list, below its row
  box_.OnLeftClick(belowRows);
  EXPECT_TRUE(lung.ShowLeft);
  HoldShift(false);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Lung"}));
  EXPECT_TRUE(openedPages_.empty());
}

TEST_F(SearchBoxTest, ClicksChooseARowOrCloseTheList) {
  Type("  l");  // leading blanks: only partial rows; none is trimmed
  EXPECT_TRUE(box_.Results.empty());
  Erase(3);
  Type("l");
  MouseEventArgs onLiver = AtRow(1);
  box_.OnLeftClick(onLiver);
  EXPECT_TRUE(onLiver.handled);
  EXPECT_EQ(box_.GetText(), "Liver");
  EXPECT_EQ(box_.SelectedUID, 1002);
  EXPECT_EQ(openedPages_, (std::vector<int32_t>{1002}));
  EXPECT_TRUE(names_.State(1002).Highlighted);
  EXPECT_TRUE(box_.Results.empty());
  box_.OnUpdate();
  EXPECT_TRUE(box_.Results.empty()) << "the chosen name is not searched again";

  // The chosen name counts as already searched, so the text has to change and change back:
  // "Liverx" finds nothing, then "Liver" is a new text again and reopens the list.
  Type("x");
  Erase(1);
  ASSERT_FALSE(box_.Results.empty());
  MouseEventArgs elsewhere = At(700, 400);
  EXPECT_TRUE(box_.Contains(elsewhere)) << "an open list claims every point";
  box_.OnLeftClick(elsewhere);
  EXPECT_TRUE(box_.Results.empty());
  // A click outside leaves the same log line as Escape.
  EXPECT_TRUE(log_.Contains("Key Pressed (VK_ESC)"));
  EXPECT_FALSE(box_.Contains(At(700, 400)));

  // Removes the five letters of "Liver". No name starts with "r", so both rows below are partial
  // matches, sorted by name.
  Erase(5);
  Type("r");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Gallbladder", "Liver"}));
  MouseEventArgs right = At(700, 400);
  box_.OnRightClick(right);
  EXPECT_TRUE(right.handled);
  EXPECT_TRUE(box_.Results.empty());
  // The right click also gives up the keyboard focus, which an open list otherwise holds.
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
}

TEST_F(SearchBoxTest, TheListRectangleIncludesItsEdges) {
  Type("li");
  // The rectangle starts at the box's own top, so it covers the box's line as well as the rows.
  // With two rows, bottom is 7 + 18 + 44 = 69 and the right edge 238; one pixel beyond either is
  // outside.
  const double bottom = kBoxTop + kLine + box_.ListHeight;
  const double rightEdge = kBoxLeft + box_.ListWidth;
  const struct {
    double x, y;
    bool inside;
  } cases[] = {{kBoxLeft, kBoxTop, true},           {rightEdge, bottom, true},
               {rightEdge + 1, bottom, false},      {kBoxLeft, bottom + 1, false},
               {kBoxLeft - 1, kBoxTop + 30, false}, {kBoxLeft + kBoxWidth, kBoxTop + kLine, true}};
  for (const auto& c : cases)
    EXPECT_EQ(box_.ListContains(At(c.x, c.y)), c.inside) << c.x << ", " << c.y;
}

TEST_F(SearchBoxTest, TheTextIsTheXmlStateAndLoadingTypesATab) {
  Type("spl");
  TiXmlElement saved("SearchForm");
  ASSERT_TRUE(box_.SaveOrLoadState(true, 0, &saved));
  ASSERT_NE(saved.FirstChildElement("Searchbox"), nullptr);
  EXPECT_STREQ(saved.FirstChildElement("Searchbox")->Attribute("Text"), "spl");

  // Empties the box first, so the text found after loading can only come from the saved element.
  box_.ClearSearch();
  box_.OnUpdate();
  ASSERT_TRUE(box_.SaveOrLoadState(false, 0, &saved));
  EXPECT_EQ(box_.GetText(), "spl");
  // Loading sends key 9 to the box, yet the text stays "spl" with no tab added.
  EXPECT_TRUE(log_.Contains("Key Pressed (9, '\t')"));
  EXPECT_FALSE(box_.SaveOrLoadState(false, 0, nullptr));
}

// No name table is set up here, so the search has nothing to look through. Enter with no rows
// takes the same way as with several: it shows a results page, here just the heading line. The
// actions are declared before the box and so outlive it.
TEST(SearchBoxWithoutNames, FindsNothingAndShowsAnEmptyResultsPage) {
  ScopedMonoFonts fonts;
  Control root{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui{&root, kWidth, kHeight};
  RecordingSceneActions actions;
  SearchBox box(&root, "Searchbox", 0, 0, 100);
  box.SetActions(&actions);
  for (char c : std::string("liver")) box.OnKey(c);
  box.OnUpdate();
  EXPECT_TRUE(box.Results.empty());
  box.OnKey(13);
  ASSERT_EQ(actions.resultsPages.size(), 1u);
  EXPECT_EQ(actions.resultsPages[0].first, "Your search for liver returned the follow results: \n\n");
}

}  // namespace

}  // namespace search_box_test
