// The logic search form drawn with its real controls over the generated area 5, its logic table
// loaded by the real loader from the generated I.tss, and used through the window's input: the
// Elements page lists the saved scene's shown structures, names in their colours; a click on
// "Results" presses that button (green caption) and lists the statements that hold; ticking off a
// structure in a result hides it in the scene, and the results are evaluated again. Each kept
// frame is a PNG in the folder the test program started in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "atlas/StructureNames.h"
#include "gui/CheckBox.h"
#include "gui/Label.h"
#include "gui/SubView.h"
#include "gui/ToggleButton.h"
#include "gui/ToolkitContext.h"
#include "logic/LogicTable.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/LogicClauseRows.h"
#include "tools/LogicForm.h"
#include "tools/LogicPages.h"
#include "tools/LogicsListItem.h"
#include "tools/LogicsResultListItem.h"
#include "tools/gl/AreaFiveScene.h"

namespace logic_form_render_test {

namespace {

constexpr ColorRGBA kGreen{0, 255, 0, 255};

int ScreenTop(Control& control) { return Toolkit().Window.Height - control.ScreenTopGL(); }

template <typename Row>
std::vector<Row*> RowsOf(SubView& view) {
  std::vector<Row*> rows;
  for (const auto& [item, placement] : view.Content().Items())
    if (auto* row = dynamic_cast<Row*>(item)) rows.push_back(row);
  return rows;
}

class LogicFormRender : public AreaFiveScene {
 protected:
  void SetUp() override {
    AreaFiveScene::SetUp();
    if (HasFatalFailure()) return;
    LoadStructureNames();
    form_ = std::make_unique<LogicForm>(&root_, "LogicForm", 0, 0, kWidth - 24, kHeight - 24, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // generous
    while (!IsLogicTableLoaded() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_TRUE(IsLogicTableLoaded());
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    StructureNames() = StructureNameTable();
    AreaFiveScene::TearDown();
  }

  // The form alone after the scene's update (kept); drawn after the scene it would come out
  // displaced by the translation the scene's drawing leaves behind.
  void FormFrame() {
    dazo_->OnUpdate();
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    KeepFrame();
  }
  ::testing::AssertionResult DrawnIn(Control& control, ColorRGBA color) const {
    const int x0 = std::max(control.ScreenLeft(), 0);
    const int x1 = std::min(control.ScreenLeft() + control.GetWidth(), kWidth) - 1;
    const int y0 = std::max(ScreenTop(control), 0);
    const int y1 = std::min(ScreenTop(control) + control.GetHeight(), kHeight) - 1;
    return AnyPixelIs(x0, y0, x1, y1, color, 10);
  }
  // A click at the middle of the control; then the pointer leaves, so nothing is drawn hovered.
  void ClickOn(Control& control) {
    input_.LeftClickAt(control.ScreenLeft() + control.GetWidth() / 2,
                       ScreenTop(control) + control.GetHeight() / 2);
    input_.MoveTo(kWidth - 2, kHeight - 2);
  }
  std::vector<int64_t> ResultKeys() {
    std::vector<int64_t> keys;
    for (LogicsResultListItem* row : RowsOf<LogicsResultListItem>(form_->ResultsList()->RowsView()))
      keys.push_back(row->Statement->Key);
    return keys;
  }

  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  std::unique_ptr<LogicForm> form_;
  ScriptedInput input_;
};

TEST_F(LogicFormRender, ElementsAndResultsOfTheSavedScene) {
  FormFrame();
  const std::vector<LogicsListItem*> elements =
      RowsOf<LogicsListItem>(form_->ElementsList()->RowsView());
  ASSERT_FALSE(elements.empty());
  for (LogicsListItem* row : elements) EXPECT_TRUE(row->Shown) << row->ElementName->Text();
  LogicsListItem& first = *elements.front();
  const ColorRGBA firstColor{first.State->Color[0], first.State->Color[1], first.State->Color[2],
                             255};
  EXPECT_TRUE(DrawnIn(*first.ElementName, firstColor))
      << first.ElementName->Text() << " in its colour";
  EXPECT_TRUE(DrawnIn(*form_->ButtonUIDs, kGreen)) << "the Elements page's button is pressed";
  EXPECT_FALSE(DrawnIn(*form_->ButtonResults, kGreen));

  ClickOn(*form_->ButtonResults);
  FormFrame();
  EXPECT_TRUE(DrawnIn(*form_->ButtonResults, kGreen));
  EXPECT_FALSE(DrawnIn(*form_->ButtonUIDs, kGreen));
  EXPECT_EQ(ResultKeys(), (std::vector<int64_t>{70001, 70002, 70003, 70004, 70005, 70006}));

  // 5000005 IMPLIES 5000010: the row shows 5000010; ticking it off hides it in the scene.
  LogicsResultListItem& implies =
      *RowsOf<LogicsResultListItem>(form_->ResultsList()->RowsView()).front();
  LogicLeaf& leaf = *RowsOf<LogicLeaf>(*implies.ResolutionView).front();
  ASSERT_EQ(leaf.UID, 5000010);
  ClickOn(*leaf.LeftCheck);
  EXPECT_FALSE(leaf.State->ShowLeft || leaf.State->ShowRight);
  FormFrame();
  // Without 5000010 neither the definition 70010 (5000010 OR 5000016: 5000016 is still shown)
  // changes, nor 70001; only 70006 ((5000003 OR 5000013) AND 5000010) stops holding.
  EXPECT_EQ(ResultKeys(), (std::vector<int64_t>{70001, 70002, 70003, 70004, 70005}));
}

}  // namespace

}  // namespace logic_form_render_test
