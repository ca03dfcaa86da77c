// The logic search form's type-ahead box without a window (mono font: lines 18 high): picking a
// structure, by a click on its row or by Enter with one match, shows it in the scene on both
// sides instead of opening a page; hovering highlights without taking the event; a click where no
// row is drawn keeps the open list; Escape forgets the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/RecordingSceneActions.h"
#include "support/ScopedGuiState.h"
#include "tools/LogicSearchBox.h"
#include "tools/StructureNameFixture.h"

namespace logic_search_box_test {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int32_t kBoxTop = 40, kBoxLeft = 60, kBoxWidth = 100;

class LogicSearchBoxTest : public testing::Test {
 protected:
  LogicSearchBoxTest() {
    form_.AddChild(&box_);
    box_.SetActions(&actions_);
  }
  ~LogicSearchBoxTest() override { form_.RemoveChild(&box_); }

  void Type(const std::string& text) {
    for (char c : text) box_.OnKey(static_cast<unsigned char>(c));
    box_.OnUpdate();
  }
  // An event in the form's space over list row `row`, or anywhere (x, y).
  static MouseEventArgs AtRow(int row) {
    return At(kBoxLeft + 20, kBoxTop + (row + 1) * kLine + kLine / 2);
  }
  static MouseEventArgs At(double x, double y) {
    MouseEventArgs event;
    event.x = x;
    event.y = y;
    return event;
  }
  bool ShownOnBothSides(int32_t uid) const {
    const ObjectState& state = names_.State(uid);
    return state.ShowLeft && state.ShowRight;
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  ScopedNameTable names_{{
      {1001, true, "Left kidney", {}},
      {1002, true, "Liver", {}},
      {1003, true, "Lung", {"Pulmo"}},
      {1004, true, "Spleen", {"Lien"}},
  }};
  Form form_{&root_, "LogicForm", 0, 0, 600, 600, true};
  LogicSearchBox box_{&form_, "TextSearch", kBoxTop, kBoxLeft, kBoxWidth};
  RecordingSceneActions actions_;
  std::string& highlightedName_ = actions_.highlightedName;
  std::vector<int32_t>& openedPages_ = actions_.openedPages;
};

TEST_F(LogicSearchBoxTest, AClickOnARowShowsItsStructureOnBothSides) {
  Type("l");
  ASSERT_EQ(box_.Results.size(), 4u);  // Left kidney, Liver, Lung, Spleen aka Lien
  MouseEventArgs onLiver = AtRow(1);
  box_.OnLeftClick(onLiver);
  EXPECT_TRUE(onLiver.handled);
  EXPECT_TRUE(ShownOnBothSides(1002));
  EXPECT_FALSE(ShownOnBothSides(1001));
  EXPECT_EQ(box_.GetText(), "Liver");
  EXPECT_EQ(box_.SelectedUID, 1002);
  EXPECT_TRUE(names_.State(1002).Highlighted);
  EXPECT_TRUE(box_.Results.empty());
  EXPECT_TRUE(openedPages_.empty()) << "no page opens";
  box_.OnUpdate();
  EXPECT_TRUE(box_.Results.empty()) << "the chosen name is not searched again";
}

TEST_F(LogicSearchBoxTest, EnterShowsTheSingleMatchAndKeepsTheChoice) {
  Type("lun");
  box_.OnKey(13);
  EXPECT_TRUE(ShownOnBothSides(1003));
  EXPECT_EQ(box_.SelectedUID, 1003);
  EXPECT_TRUE(box_.Results.empty());

  // Hidden again elsewhere; Enter over several rows shows the structure chosen before.
  SetObjectVisibility(&names_.State(1003), true, true, false, false);
  Type("x");
  for (int i = 0; i < 4; ++i) box_.OnKey(8);
  Type("l");
  ASSERT_GT(box_.Results.size(), 1u);
  box_.OnKey(13);
  EXPECT_TRUE(ShownOnBothSides(1003));
  EXPECT_FALSE(ShownOnBothSides(1001));

  box_.OnKey(27);
  EXPECT_EQ(box_.SelectedUID, 0);
  box_.OnKey(13);
  EXPECT_TRUE(openedPages_.empty());
}

TEST_F(LogicSearchBoxTest, AnOpenListKeepsClicksWhereNoRowIsDrawn) {
  Type("li");  // Liver, Spleen aka Lien
  ASSERT_EQ(box_.Results.size(), 2u);
  const MouseEventArgs cases[] = {AtRow(5), At(700, 500), AtRow(-2)};
  for (MouseEventArgs event : cases) {
    box_.OnLeftClick(event);
    EXPECT_TRUE(event.handled) << event.x << ", " << event.y;
    EXPECT_EQ(box_.Results.size(), 2u) << "the list stays open";
    EXPECT_EQ(Toolkit().KeyboardFocus, &box_);
  }
  EXPECT_FALSE(ShownOnBothSides(1002));
  EXPECT_FALSE(ShownOnBothSides(1004));

  // With the list closed a click outside the box is not the box's.
  box_.OnKey(27);
  EXPECT_FALSE(box_.Contains(At(700, 500)));
}

TEST_F(LogicSearchBoxTest, HoveringARowOnlyHighlightsItsStructure) {
  Type("l");
  MouseEventArgs overLung = AtRow(2);
  box_.OnMouseMove(overLung);
  EXPECT_EQ(box_.SelectedIndex, 2);
  EXPECT_TRUE(names_.State(1003).Highlighted);
  EXPECT_EQ(highlightedName_, "Lung");
  EXPECT_TRUE(actions_.keyNamesGiven.empty())
      << "the key views' name is the structure search's, not this box's";

  // Far from the box the open list still claims the pointer; outside its rows nothing changes.
  MouseEventArgs farAway = At(kBoxLeft + 20, 500);
  box_.OnMouseMove(farAway);
  EXPECT_TRUE(names_.State(1003).Highlighted);
  MouseEventArgs overLiver = AtRow(1);
  box_.OnMouseMove(overLiver);
  EXPECT_FALSE(names_.State(1003).Highlighted);
  EXPECT_TRUE(names_.State(1002).Highlighted);
}

}  // namespace

}  // namespace logic_search_box_test
