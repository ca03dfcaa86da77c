// gui/ListBox.h
// A permanently open, scrollable list of DropDownItems with a single selection and a filter text:
// only entries whose label contains the filter (ignoring case) are listed. The owner makes the
// scroll bar (a Slider) and hands it over with SetScrollBar; the wheel moves it. Every left click
// (and every right click on a row, which then goes on to the parent) tells the parent.
//
// `shown` holds copies of the listed entries and rows index it: Selected() and Hover() are rows
// of `shown`, not indices of Items(). `shown` is refilled from the entries through the filter
// whenever entries are added, sorted or the filter changes, so it never lags behind them; Clear
// empties both. Rows are one default-font line (lh) high; with the scroll offset s the row under
// a point y (parent space) is trunc((trunc(s) + y - top) / lh).
//
// Owned by whoever created it; the scroll bar is not owned. GUI thread; the control's own lock
// guards `shown`, the filter and the selection reads, so other threads may add entries and read
// the selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/DropDownBox.h"

class Slider;

class ListBox : public DropDownBox {
 public:
  // visibleRows = height / lh; no filter, no scroll bar, nothing selected.
  ListBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);

  // ---- Control operations, in slot order -------------------------------------------------------
  void OnUpdate() override;  // scroll offset from the slider; hover cleared when not hovered
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;   // selects the row under the pointer
  // Selects the row as a left click does, then hands the click (moved into the parent's parent
  // space, as it arrived) to the parent's OnRightClick.
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;    // a release with the button up is a click
  void OnRightDrag(MouseEventArgs& event) override;   // likewise for the right button
  // With a scroll bar: the slider moves 5 rows (1 with Shift) per step, up for a positive step,
  // clamped to [0, 1], writes its bound value and tells its parent. Without one: unhandled.
  void OnMouseWheel(MouseEventArgs& event) override;

  // ---- Entries and selection (rows of `shown`) ---------------------------------------------------
  void Clear() override;  // also scrolls the slider back to 0
  void AddItem(const DropDownItem& item) override;
  void AddUniqueItem(const DropDownItem& item) override;  // an empty label is accepted here
  std::string GetSelectedLabel() override;
  std::string GetSelectedValue() override;
  void SelectFirst() override;  // row 0, also when the list is empty
  void SelectLabel(const std::string& label) override;
  void SelectValue(const std::string& value) override;
  void SortByLabel() override;
  void SortByValue() override;

  // Nothing when the text is the current filter; otherwise lists the matching entries. The
  // selection row is kept.
  void SetFilter(const std::string& text);
  std::string Filter();
  std::vector<DropDownItem> Shown();  // a copy

  void SetScrollBar(Slider* slider) { scrollBar = slider; }  // not owned; null: none
  Slider* ScrollBar() const { return scrollBar; }
  int32_t VisibleRows() const { return visibleRows; }
  // Pixels the first row lies above the top: 0 below a slider position of 0.01, else
  // (shown rows - visible rows) x position x lh, and never negative.
  float ScrollOffset();
  // The row of `shown` under an event in the parent's space; -1 outside the rows.
  int32_t ShownRowAt(const MouseEventArgs& event);

 private:
  // Caller holds the lock: shown = the entries whose lower-case label contains the lower-case filter.
  void RefillShown();
  // The enabled, unhandled, hovered-or-contained test of the click handlers.
  bool Accepts(const MouseEventArgs& event);

  float scrollOffset = 0;
  int32_t visibleRows;
  Slider* scrollBar = nullptr;
  std::string filter;
  std::vector<DropDownItem> shown;
};
