// tools/LogicSearchBox.h
// The logic search form's type-ahead box: the structure search box's list of matching structures
// (tools/SearchBox.h), but picking a structure shows it in the scene on both sides, so that it
// joins the shown structures the logic statements are evaluated against; no page opens.
//
// Differences from the structure search box (everything else is as there):
//   move while the box contains the pointer   (box, or anywhere while the list is open) a valid
//                                             row's structure is the only one highlighted, name
//                                             shown; the event stays unhandled
//   click on a drawn row                      SelectSearchResult, then AddChosenStructure
//   click where no row is drawn (list open)   nothing; the list stays open; no Shift handling
//   click with the list closed, outside       the list closes and the focus is dropped
//   Enter                                     one row only: it becomes SelectedUID; then
//                                             AddChosenStructure and the parent is told
//   limit line                                "More Results, Refine Search... (<n> more)"
// Owned by the logic search form. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "tools/SearchBox.h"

class LogicSearchBox : public SearchBox {
 public:
  using SearchBox::SearchBox;

  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  // Enter: adds the chosen structure instead of opening its page.
  void RunSearch() override;

  // With a structure chosen (SelectedUID > 0) shows it on both sides; then the current text
  // counts as searched and the list closes. SelectedUID stays, so a later Enter with no single
  // row shows the same structure again.
  void AddChosenStructure();

 protected:
  std::string MoreResultsLine(unsigned long notShown) const override;
};
