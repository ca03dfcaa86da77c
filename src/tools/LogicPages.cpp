/*
 * Keeps two lists of rows in step with the scene by polling. At an update a page compares the
 * registry's visibility counter with the value it last saw and, if they differ, deletes its rows
 * and builds new ones from the shown structures; the results page first passes their UIDs to the
 * engine. Rows are rebuilt in OnUpdate and not in a notice handler, so a row whose check box
 * changes the visibility is not deleted by its page while it is still handling that notice.
 */
#include "tools/LogicPages.h"

#include "atlas/ObjectStateRegistry.h"
#include "core/LazyLock.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/SubView.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "logic/Intelligence.h"
#include "logic/LogicTable.h"
#include "tools/LogicsListItem.h"
#include "tools/LogicsResultListItem.h"

LogicEngineSource& TheLogicEngineSource() {
  // Made on the first call and returned by reference, so assigning to it changes the engine for
  // later callers too.
  static LogicEngineSource source{IsLogicTableLoaded, Intelligence::Instance};
  return source;
}

std::vector<ObjectState*> ShownStructures() {
  std::vector<ObjectState*> shown;
  for (ObjectState* state : ObjectStateRegistry::States())
    if (state->ShowLeft || state->ShowRight) shown.push_back(state);
  return shown;
}

// ---- LogicPage --------------------------------------------------------------------------------

LogicPage::LogicPage(Control* parent, const std::string& name) : Panel(parent, name, 0, 0, 0, 0) {
  rowsView_ = std::make_unique<SubView>(this, "CurrentResults", 0, 0, 0, 0, false, 0, 0);
  rowsView_->SetClip(true);
  AddChild(rowsView_.get());
  auto* layout = new VerticalLayout();
  cell_ = std::make_unique<StretchLayout>(kStretchWidth | kStretchHeight, rowsView_.get());
  layout->AddStretched(cell_.get());
  SetLayout(layout);
}

LogicPage::~LogicPage() {
  ScopedLock hold(lock);
  // Members are destroyed after this body, when `hold` has already let go, so the view is deleted
  // here to have its rows go while the lock is held.
  rowsView_.reset();
}

void LogicPage::OnChildActivated(Control* child) {
  if (child == rowsView_.get()) return;
  if (parent != nullptr) parent->OnChildActivated(child);
}

void LogicPage::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  Panel::SetBounds(newTop, newLeft, newWidth, newHeight);
  // The panel must have its new bounds before the layout stretches the view over them, and the
  // view its new size before it refreshes.
  Relayout();
  rowsView_->Refresh();
}

bool LogicPage::VisibilityChanged() {
  const int32_t count = ObjectStateRegistry::VisibilityChangeCount();
  if (count == seenCount_) return false;
  // A true answer uses the change up, so the caller must rebuild right away. Going from 4 to 6
  // gives one true, hence one rebuild for two changes. The start value of -1 makes a counter of 0
  // count as moved.
  seenCount_ = count;
  return true;
}

// ---- Pages ------------------------------------------------------------------------------------

void LogicUIDForm::OnUpdate() {
  if (!VisibilityChanged()) return;
  RowsView().DeleteChildren();
  for (ObjectState* state : ShownStructures())
    if (state->NameEntry != nullptr)
      RowsView().AddContentChild(new LogicsListItem(&RowsView(), state));
  RowsView().Refresh();
}

void LogicResultForm::OnUpdate() {
  const LogicEngineSource& source = TheLogicEngineSource();
  // Must come before VisibilityChanged: asked in the other order, a change seen before the table
  // is loaded would be used up and the list would stay empty until the next one.
  if (!source.loaded || !source.loaded()) return;
  if (!VisibilityChanged()) return;
  std::vector<int64_t> shown;
  for (const ObjectState* state : ShownStructures())
    shown.push_back(state->Uid);  // widened with its sign
  // The pointer returned by engine() lives until the end of this statement, which keeps the engine
  // alive during the search.
  const std::vector<LogicResult> results = FindHoldingStatements(*source.engine(), shown);
  RowsView().DeleteChildren();
  for (const LogicResult& result : results) {
    RowsView().AddContentChild(new LogicsResultListItem(&RowsView(), result));
    RowsView().Content().Add(Toolkit().DefaultSpacer);  // room only: shared spacers join no tree
  }
  RowsView().Refresh();
}
