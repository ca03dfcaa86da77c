// gui/DropDownBox.h
// The toolkit's choice control: a one-line box showing the chosen entry's label that opens, when
// clicked, a list of all entries below itself; the next click anywhere closes it, choosing the row
// under the pointer (or nothing, or the only entry). Owners learn of a choice through
// OnChildActivated and read it with GetSelectedLabel / GetSelectedValue.
//
// Open/closed, by left clicks (a release that ends a drag counts as one):
//   closed, with entries -> open, nothing selected (the box shows no label while open)
//   open, on row i       -> closed, i selected; the parent is told
//   open, elsewhere      -> closed, nothing selected (the only entry when there is exactly one); told
// While open the box contains every point, answers IsModal, is moved in front of its siblings by
// every update and is as high as its line plus the list (GetHeight). Clear closes it.
// Rows are one default-font line (lh) high; row i lies from (i + 1) x lh below the box's top.
//
// Owned by whoever created it; GUI thread only (it takes no lock).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/DropDownItem.h"

class DropDownBox : public Control {
 public:
  // One default-font line high; no entries, nothing selected, closed.
  DropDownBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width);

  // ---- Control operations, in slot order -------------------------------------------------------
  // False when disabled; every point while open; else the rectangle test.
  bool Contains(const MouseEventArgs& event) override;
  bool IsModal() override;  // while open
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  // <Name SelectedValue="..."/>; loading selects that value (nothing when no entry has it) and
  // leaves the selection alone when the element is missing. False without a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  int32_t GetHeight() override;  // the line, plus the list while open
  int32_t HeightAtLeast(int32_t offered) override;  // the line
  int32_t MinimumHeight() override;                 // the line

  // ---- Entries and selection -------------------------------------------------------------------
  // Label and value comparisons are exact; sorts compare lower-case copies and keep equal keys in order.
  virtual void Clear();                                // no entries, closed, nothing selected
  virtual void AddItem(const DropDownItem& item);      // a copy, unless the label is empty
  virtual void AddUniqueItem(const DropDownItem& item);  // ... or an entry has that label
  virtual std::string GetSelectedLabel();              // "" when nothing valid is selected
  virtual std::string GetSelectedValue();
  virtual int32_t Count();                             // number of entries
  virtual void SelectFirst();                          // when there are entries
  virtual void SelectLabel(const std::string& label);  // first equal label, else none
  virtual void SelectValue(const std::string& value);  // first equal value, else none
  virtual void FitWidthToItems();                      // widest label + 4
  virtual void SelectValueIfPresent(const std::string& value);  // unchanged when absent
  virtual void SortByLabel();
  virtual void SortByValue();

  int32_t Selected() const { return selected; }  // index of the chosen entry, -1 for none
  int32_t Hover() const { return hover; }        // row under the pointer, -1 for none
  bool IsOpen() const { return open; }
  const std::vector<DropDownItem>& Items() const { return items; }
  // The open list's row under an event in the parent's space; -1 outside the entries (the box's
  // own line included).
  int32_t RowAt(const MouseEventArgs& event);

 protected:
  // Index of the first entry whose label (or value) equals `text`, -1 when none.
  static int32_t FindLabel(const std::vector<DropDownItem>& entries, const std::string& text);
  static int32_t FindValue(const std::vector<DropDownItem>& entries, const std::string& text);
  static bool IsIndexOf(int32_t index, const std::vector<DropDownItem>& entries);
  int32_t LineHeight() const;  // of the default font

  int32_t listHeight = 0;  // pixel height of the open list, set by every update
  std::vector<DropDownItem> items;
  int32_t selected = -1;
  int32_t hover = -1;
  bool open = false;

 private:
  // Enabled, not yet handled, and open, hovered or under the pointer.
  bool Accepts(const MouseEventArgs& event);
  // The entry tooltip near the pointer, in window coordinates outside any clipping.
  void DrawEntryTooltip();
};
