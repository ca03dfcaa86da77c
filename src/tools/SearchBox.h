// tools/SearchBox.h
// The master form's type-ahead structure search: a one-line text box that, while the user types,
// lists the matching structures (tools/StructureMatches.h) in a drop-down list under itself.
// Hovering a row highlights the structure in the scene, a click on a row opens its page in the
// text viewer, Shift+click shows or hides it; Enter with no single structure chosen shows the
// results page of absolute, close and partial matches.
//
// The list is open exactly while Results is not empty. An open list claims every point (Contains)
// and holds the master form in front of the other forms (only a modal form stays before it), so
// it is drawn over them and a click anywhere reaches the box: on a row it chooses the row,
// elsewhere it closes the list. Rows are one line height apart, starting one line below the
// box's top edge.
//
// Mouse (event in the parent's space; row = (y - top) / line height, truncated, minus 1):
//   move in the box or the list      I-beam; in the box's own x range SelectedIndex = row and a
//                                    valid row's structure is highlighted with its name shown
//   move elsewhere                   arrow, event left unhandled
//   click in the box                 caret placed; a disabled box closes the list instead
//   click on a row                   SelectSearchResult, then RunSearch (its page)
//   Shift+click on a row             hidden on both sides: shown on both, else hidden on both
//   click anywhere else              as Escape
//   right click or right drag        closes the list, drops the focus
// Keys (after the text box took them; each taken key is logged):
//   13 Enter   one row only: it becomes SelectedUID; then RunSearch and the parent is told
//   27 Escape  SelectedUID 0, list closed, text kept
//
// What the box needs of other forms (the page of a structure, the results page, the highlighted
// names) goes through the scene's actions its form hands it; without them it does none of that.
// Owned by the master form. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/TextBox.h"
#include "tools/StructureMatches.h"

class SceneActions;  // atlasviews/SceneActions.h

// Shown under the visible rows when more rows were found; "%Count" is the number not shown.
inline constexpr char kMoreResultsText[] =
    "More Results, Refine Search or hit ENTER... (%Count more)";

class SearchBox : public TextBox {
 public:
  // A single-line box, text inset 4 from the top; logs "SEARCH BOX !!!".
  SearchBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width);
  // The scene's actions the box acts through (not owned; none: it acts on nothing outside itself).
  void SetActions(SceneActions* actions) { actions_ = actions; }

  // ---- Control and TextBox overrides, in slot order -----------------------------------------
  // The box, or anywhere while the list is open.
  bool Contains(const MouseEventArgs& event) override;
  bool IsModal() override;  // list open and a row selected
  // Keeps an open list focused and in front, its form with it (so the list is drawn over, and
  // takes the clicks of, every form), closes it when the text is emptied, and searches
  // when the text changed since the last search.
  void OnUpdate() override;
  void OnDraw() override;  // the box, then the open list
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;
  bool OnKey(int32_t code) override;
  // The text box's state; loading then types a Tab, which collapses the selection. False only
  // without a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // ---- Search operations --------------------------------------------------------------------
  // The box or the list's rectangle (ListWidth x ListHeight under the box), ends included.
  bool ListContains(const MouseEventArgs& event) const;
  // Empties the text, SelectedUID and the list, and takes the keyboard focus ("Reset").
  void ClearSearch();
  // For a valid SelectedIndex: the row's trimmed main name becomes the text, its UID SelectedUID,
  // and its structure the only highlighted one (name shown); the list closes.
  void SelectSearchResult();
  // The drop-down rows for the current text, and the list's size.
  virtual void FindStructureMatches();
  // With a structure chosen, opens its page; otherwise shows the results page of the text. The
  // list closes either way.
  virtual void RunSearch();

  // The rows the list shows now: the visible-row limit for the window's height.
  int32_t MaxRows() const;

  // ---- Result fields ------------------------------------------------------------------------
  std::vector<SearchResult> Results;  // the list's rows; open while not empty
  std::string LastQuery;              // the text Results was last computed for
  int32_t SelectedIndex = -1;         // the highlighted row, -1 for none
  int32_t SelectedUID = 0;            // the chosen structure, 0 for none
  int32_t ListWidth = 0, ListHeight = 0;

 protected:
  // The limit line under the visible rows, for `notShown` rows found beyond them.
  virtual std::string MoreResultsLine(unsigned long notShown) const;
  bool InBox(const MouseEventArgs& event) const;
  // The row under the event's y; may be out of range.
  int32_t RowAt(const MouseEventArgs& event) const;
  bool IsShownRow(int32_t row) const;  // a row that exists and is drawn
  void CloseList();
  SceneActions* Actions() const { return actions_; }

 private:
  // Draws the open list below the box (SearchBoxDrawing.cpp).
  void DrawList();

  SceneActions* actions_ = nullptr;
};
