// The logic search form without a window (mono font), driven through the window's input: it
// hides itself until the logic table is loaded; its page buttons switch between the Elements page
// (the named structures shown in the scene, with boxes that hide them) and the Results page (the
// statements that hold, each showing the side that follows as an indented tree, the side that held
// in a popup at the pointer). The engine is one of the test's own, given through the form's engine
// source.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CheckBox.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/PopupForm.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Spacer.h"
#include "gui/SubView.h"
#include "gui/ToggleButton.h"
#include "gui/VerticalLayout.h"
#include "logic/LogicTestEngine.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/LogicClauseRows.h"
#include "tools/LogicForm.h"
#include "tools/LogicPages.h"
#include "tools/LogicSearchBox.h"
#include "tools/LogicsListItem.h"
#include "tools/LogicsResultListItem.h"
#include "tools/StructureNameFixture.h"

namespace logic_form_test {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 700;

// A view's rows as "indent text", a leaf with its box: "15 Liver [x]".
std::vector<std::string> TreeRows(SubView& view) {
  std::vector<std::string> rows;
  for (const auto& [item, placement] : view.Content().Items()) {
    if (auto* root = dynamic_cast<LogicRoot*>(item))
      rows.push_back(std::to_string(root->Front->GetWidth()) + " " + root->LabelType->Text());
    else if (auto* leaf = dynamic_cast<LogicLeaf*>(item))
      rows.push_back(std::to_string(leaf->Indent1->GetWidth()) + " " +
                     leaf->LabelElementName->Text() + (leaf->Shown ? " [x]" : " [ ]"));
  }
  return rows;
}

template <typename Row>
std::vector<Row*> RowsOf(SubView& view) {
  std::vector<Row*> rows;
  for (const auto& [item, placement] : view.Content().Items())
    if (auto* row = dynamic_cast<Row*>(item)) rows.push_back(row);
  return rows;
}

class LogicFormTest : public testing::Test {
 protected:
  LogicFormTest() : savedSource_(TheLogicEngineSource()) {
    TheLogicEngineSource() = {[this] { return loaded_; }, [this] { return engine_; }};
  }
  ~LogicFormTest() override { TheLogicEngineSource() = savedSource_; }

  void Load(const LogicRecordTexts& records) {
    engine_ = std::make_shared<Intelligence>(EngineOf(records));
    loaded_ = true;
    form_->Show();
  }
  void Update() { root_.Update(); }
  // A click at the middle of the control, through the window's input.
  void ClickOn(Control& control) {
    input_.LeftClickAt(control.ScreenLeft() + control.GetWidth() / 2,
                       kHeight - control.ScreenTopGL() + control.GetHeight() / 2);
  }
  void Show(int32_t uid, bool shown) {
    SetObjectVisibility(ObjectStateRegistry::GetOrCreate(uid), true, true, shown, shown);
  }
  std::vector<std::string> ElementRows() {
    std::vector<std::string> rows;
    for (LogicsListItem* row : RowsOf<LogicsListItem>(form_->ElementsList()->RowsView()))
      rows.push_back(row->ElementName->Text() + (row->Shown ? " [x]" : " [ ]"));
    return rows;
  }
  std::vector<LogicsResultListItem*> ResultRows() {
    return RowsOf<LogicsResultListItem>(form_->ResultsList()->RowsView());
  }
  std::vector<int64_t> ResultKeys() {
    std::vector<int64_t> keys;
    for (LogicsResultListItem* row : ResultRows()) keys.push_back(row->Statement->Key);
    return keys;
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  ScopedNameTable names_{{
      {1001, true, "Left kidney", {}},
      {1002, true, "Liver", {}},
      {1003, true, "Lung", {}},
      {1004, true, "Spleen", {}},
      {1005, true, "Gallbladder", {}},
  }};
  LogicEngineSource savedSource_;
  bool loaded_ = false;
  std::shared_ptr<Intelligence> engine_ = std::make_shared<Intelligence>();
  std::unique_ptr<LogicForm> form_ =
      std::make_unique<LogicForm>(&root_, "LogicForm", 75, 75, 600, 600, true);
  ScriptedInput input_;
};

TEST_F(LogicFormTest, HidesItselfUntilTheTableIsLoaded) {
  EXPECT_EQ(form_->Text(), "Intelligence");
  EXPECT_TRUE(form_->IsHidden()) << "forms start hidden";
  form_->Show();
  Update();
  EXPECT_TRUE(form_->IsHidden()) << "showing it before the table is loaded does not last";
  Load({{1, "1001 IMPLIES 1002"}});
  Update();
  EXPECT_FALSE(form_->IsHidden());
  ClickOn(*form_->CloseBox());
  EXPECT_TRUE(form_->IsHidden());
}

// Clicks on the header -> the page shown and the buttons drawn pressed.
TEST_F(LogicFormTest, ThePageButtonsSwitchPages) {
  Load({{1, "1001 IMPLIES 1002"}});
  Update();
  EXPECT_EQ(form_->ShownPage(), form_->ElementsPage.get()) << "the Elements page comes first";
  struct Step {
    Control* clicked;
    bool elementsShown;
  };
  const Step steps[] = {{form_->ButtonResults.get(), false},
                        {form_->ButtonResults.get(), false},  // the pressed button stays pressed
                        {form_->ButtonAdd.get(), false},      // "Add" has no effect of its own
                        {form_->ButtonUIDs.get(), true},
                        {form_->ButtonUIDs.get(), true},
                        {form_->ButtonResults.get(), false}};
  for (const Step& step : steps) {
    ClickOn(*step.clicked);
    Update();
    const std::string name = step.clicked->Name();
    EXPECT_EQ(form_->ShownPage(),
              step.elementsShown ? form_->ElementsPage.get() : form_->ResultsPage.get())
        << name;
    EXPECT_EQ(form_->ButtonUIDs->IsChecked(), step.elementsShown) << name;
    EXPECT_EQ(form_->ButtonResults->IsChecked(), !step.elementsShown) << name;
    EXPECT_EQ(form_->ElementsList()->IsHidden(), !step.elementsShown) << name;
    EXPECT_EQ(form_->ResultsList()->IsHidden(), step.elementsShown) << name;
    EXPECT_FALSE(form_->TextSearch->IsHidden()) << "the header is on both pages";
  }
}

TEST_F(LogicFormTest, TheElementsPageListsTheNamedShownStructuresAndHidesThemByTheirBoxes) {
  Load({{1, "1001 IMPLIES 1002"}});
  Show(1004, true);
  Show(1002, true);
  ObjectState* unnamed = ObjectStateRegistry::GetOrCreate(7777);
  Show(7777, true);
  SetObjectVisibility(ObjectStateRegistry::GetOrCreate(1001), true, false, true,
                      false);  // left only
  Update();
  EXPECT_EQ(ElementRows(), (std::vector<std::string>{"Left kidney [x]", "Liver [x]", "Spleen [x]"}))
      << "registry order; a structure without a name gets no row";
  EXPECT_TRUE(unnamed->ShowLeft);

  const std::vector<LogicsListItem*> before =
      RowsOf<LogicsListItem>(form_->ElementsList()->RowsView());
  Update();
  EXPECT_EQ(RowsOf<LogicsListItem>(form_->ElementsList()->RowsView()), before)
      << "nothing is rebuilt while the visibility stays";
  const ObjectState& liver = names_.State(1002);
  EXPECT_EQ(before[1]->ElementName->TextColor(),
            (ColorRGBA{liver.Color[0], liver.Color[1], liver.Color[2], 255}));

  ClickOn(*before[1]->LeftCheck);
  EXPECT_FALSE(liver.ShowLeft);
  EXPECT_FALSE(liver.ShowRight);
  Update();
  EXPECT_EQ(ElementRows(), (std::vector<std::string>{"Left kidney [x]", "Spleen [x]"}));
}

TEST_F(LogicFormTest, TheResultsPageShowsTheSideThatFollowsAndThePopupTheSideThatHeld) {
  Load({{10, "1002 IMPLIES 1004 OR (1001 AND 1005)"},
        {11, "1003 EQUALS 1005"},
        {12, "NOT 1003 IMPLIES 7777"},
        {13, "1004 IMPLIES 1001"},
        // A term beyond the 32-bit UIDs; cut to 32 bits it would read 1002, Liver.
        {14, "1005 IMPLIES 4294968298"}});
  Show(1002, true);
  Show(1005, true);
  ClickOn(*form_->ButtonResults);
  Update();
  ASSERT_EQ(ResultKeys(), (std::vector<int64_t>{10, 11, 12, 14}));
  const std::vector<LogicsResultListItem*> rows = ResultRows();

  struct Expected {
    std::vector<std::string> shown;   // the row
    std::vector<std::string> hidden;  // the popup
  };
  const Expected expected[] = {
      {{"0 Any of:", "15 Spleen [ ]", "15 All of:", "30 Left kidney [ ]", "30 Gallbladder [x]"},
       {"15 Liver [x]"}},
      {{"15 Lung [ ]"}, {"15 Gallbladder [x]"}},  // EQUALS, held by its right side
      {{"15 ERROR [ ]"}, {"0 Not:", "15 Lung [ ]"}},
      {{"15 ERROR [ ]"}, {"15 Gallbladder [x]"}}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SubView* shownSide = rows[i]->HiddenSide == rows[i]->StatementView.get()
                             ? rows[i]->ResolutionView.get()
                             : rows[i]->StatementView.get();
    EXPECT_EQ(TreeRows(*shownSide), expected[i].shown) << rows[i]->Statement->Key;
    EXPECT_EQ(TreeRows(*rows[i]->HiddenSide), expected[i].hidden) << rows[i]->Statement->Key;
    EXPECT_EQ(rows[i]->HiddenSide->GetParent(), rows[i]->Popup.get());
    EXPECT_TRUE(rows[i]->Popup->IsHidden());
  }

  // A click on a heading of the first row opens its popup at the pointer.
  ClickOn(*RowsOf<LogicRoot>(*rows[0]->ResolutionView)[0]->LabelType);
  EXPECT_FALSE(rows[0]->Popup->IsHidden());
  EXPECT_EQ(rows[0]->Popup->GetLeft(), input_.X());
  EXPECT_EQ(rows[0]->Popup->GetTop(), input_.Y());

  Update();  // a frame passes: the click that opened the popup is over
  input_.LeftClickAt(5, 5);
  EXPECT_TRUE(rows[0]->Popup->IsHidden()) << "a click outside closes the popup";

  // Ticking Lung in the second row shows it: the statements are evaluated again.
  ClickOn(*RowsOf<LogicLeaf>(*rows[1]->StatementView)[0]->LeftCheck);
  EXPECT_TRUE(names_.State(1003).ShowLeft);
  Update();
  EXPECT_EQ(ResultKeys(), (std::vector<int64_t>{10, 11, 14}));
  LogicsResultListItem* equals = ResultRows()[1];
  EXPECT_TRUE(equals->LeftHolds);
  EXPECT_EQ(equals->HiddenSide, equals->StatementView.get()) << "now the left side held";
  EXPECT_EQ(TreeRows(*equals->ResolutionView), (std::vector<std::string>{"15 Gallbladder [x]"}));
}

TEST_F(LogicFormTest, ThePagesWaitForTheTableAndCatchUpWhenShown) {
  Show(1001, true);
  Show(7777, true);  // no name: not on the Elements page, yet it takes part in the evaluation
  form_->ResultsList()->OnUpdate();
  EXPECT_TRUE(ResultRows().empty()) << "no results before the table is loaded";

  Load({{1, "1001 IMPLIES 1002"}, {2, "NOT 1003 IMPLIES 1004"}, {3, "7777 IMPLIES 1005"}});
  Update();
  EXPECT_EQ(ElementRows(), (std::vector<std::string>{"Left kidney [x]"}));
  EXPECT_TRUE(ResultRows().empty()) << "the hidden Results page does not update";
  ClickOn(*form_->ButtonResults);
  Show(1003, true);
  Update();
  EXPECT_EQ(ResultKeys(), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(ElementRows(), (std::vector<std::string>{"Left kidney [x]"}))
      << "the hidden Elements page waits";
  ClickOn(*form_->ButtonUIDs);
  Update();
  EXPECT_EQ(ElementRows(), (std::vector<std::string>{"Left kidney [x]", "Lung [x]"}));
}

TEST_F(LogicFormTest, PickingAStructureInTheBoxAddsItToThePages) {
  Load({{1, "1004 IMPLIES 1001"}});
  Update();
  ClickOn(*form_->TextSearch);
  input_.Type("sple");
  Update();
  ASSERT_EQ(form_->TextSearch->Results.size(), 1u);
  input_.Char(13);
  Update();
  EXPECT_TRUE(names_.State(1004).ShowLeft && names_.State(1004).ShowRight);
  EXPECT_EQ(ElementRows(), (std::vector<std::string>{"Spleen [x]"}));
  ClickOn(*form_->ButtonResults);
  Update();
  EXPECT_EQ(ResultKeys(), (std::vector<int64_t>{1}));
}

}  // namespace

}  // namespace logic_form_test
