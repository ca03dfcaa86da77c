// tools/LogicsResultListItem.h
// One row of the logic search form's Results page: a statement that holds for the shown
// structures. The row shows the side that follows from the one that held, as a tree of rows
// (tools/LogicClauseRows.h); a click on it opens a small popup at the pointer with the side that
// held, which hides itself at the next click outside it.
//
//   statement                   row shows            popup shows
//   IMPLIES                     right ("Resolution")  left ("Statement")
//   EQUALS, left side held      right                 left
//   EQUALS, right side held     left                  right
//
// Owned by the results view (deleted with its content); owns both side views and the popup
// ("HiddenView", a child of the document root while it lives). GUI thread only.
#pragma once

#include <memory>

#include "gui/Panel.h"
#include "logic/Intelligence.h"

class Clause;
class PopupForm;
class SubView;

class LogicsResultListItem : public Panel {
 public:
  LogicsResultListItem(SubView* owner, const LogicResult& result);
  // Hides and deletes the popup, then the views.
  ~LogicsResultListItem() override;

  // The view shown in the row opens the popup; other notices go on with the row as sender.
  void OnChildActivated(Control* child) override;
  // A click that no child took opens the popup.
  void OnLeftClick(MouseEventArgs& event) override;
  int32_t GetWidth() override;      // both side views together
  int32_t MinimumWidth() override;  // the same

  // Shows the popup at the pointer, in front.
  void OpenPopup();

  SubView* const Owner;  // not owned: the view that holds the row
  const bool LeftHolds, RightHolds;
  const std::shared_ptr<Logic> Statement;
  std::unique_ptr<SubView> StatementView;   // the left side, or none
  std::unique_ptr<SubView> ResolutionView;  // the right side, or none
  SubView* HiddenSide = nullptr;            // the side the row does not show (in the popup)
  std::unique_ptr<PopupForm> Popup;

 private:
  // A view named `name` holding the tree of `clause`, sized to it.
  std::unique_ptr<SubView> MakeSideView(const std::string& name,
                                        const std::shared_ptr<Clause>& clause);
  SubView* ShownSide() const;
};
