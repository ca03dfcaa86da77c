/*
 * Replaces the pointer and Enter handling of the base search box: moving over a row highlights its
 * structure in the scene, while a click on a row or Enter shows the structure for good. Both of
 * the latter end in AddChosenStructure, which works from SelectedUID, so that must be set
 * beforehand.
 */
#include "tools/LogicSearchBox.h"

#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SceneActions.h"
#include "core/StringHelpers.h"
#include "gui/CursorShape.h"

void LogicSearchBox::OnMouseMove(MouseEventArgs& event) {
  if (event.handled || !Contains(event)) {
    SetCursorShape(kArrowCursor);
    return;
  }
  TextBox::OnMouseMove(event);
  // Beside the list's width SelectedIndex keeps its old value, so the last row stays highlighted.
  // RowAt may give an index with no result, hence the range check that follows.
  if (!Results.empty() && left <= event.x && event.x <= left + width) SelectedIndex = RowAt(event);
  if (SelectedIndex >= 0 && SelectedIndex < static_cast<int32_t>(Results.size())) {
    if (SceneActions* actions = Actions()) {
      ObjectStateRegistry::ClearHighlight(false, *actions);
      ObjectStateRegistry::Highlight(
          ObjectStateRegistry::GetOrCreate(Results[SelectedIndex].Entry->Uid), true, *actions);
    }
  }
}

void LogicSearchBox::OnLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  if (InBox(event)) {
    TextBox::OnLeftClick(event);
    if (parent != nullptr) parent->BringToFront();
  } else if (Contains(event)) {  // the open list claims every point
    TakeFocus();
    const int32_t row = RowAt(event);
    if (IsShownRow(row)) {
      SelectedIndex = row;
      SelectSearchResult();
      AddChosenStructure();
    }
    // Set even when no row was hit, so that the block below does not close the list.
    event.handled = true;
    if (parent != nullptr) parent->BringToFront();
  }
  if (!event.handled) {  // a disabled box
    CloseList();
    DropFocus();
  }
}

void LogicSearchBox::RunSearch() { AddChosenStructure(); }

void LogicSearchBox::AddChosenStructure() {
  if (SelectedUID > 0)
    SetObjectVisibility(ObjectStateRegistry::GetOrCreate(SelectedUID), true, true, true, true);
  LastQuery = GetText();
  CloseList();
}

std::string LogicSearchBox::MoreResultsLine(unsigned long notShown) const {
  return "More Results, Refine Search... (" + FormatString("%lu", notShown) + " more)";
}
