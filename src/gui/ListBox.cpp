// gui/ListBox.cpp
#include "gui/ListBox.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "core/StringHelpers.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/HeldKeys.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "gui/Slider.h"
#include "gui/ToolkitPictures.h"

namespace {

constexpr int kBackgroundPicture = 132;
constexpr ColorRGBA kWhite{255, 255, 255, 255};

// The alpha stored in the colour is ignored; the GUI-wide alpha takes its place, so the list fades
// with the rest of the window.
void SetColor(const ColorRGBA& colour) { glColor4ub(colour.r, colour.g, colour.b, Toolkit().Window.GuiAlpha); }

}  // namespace

ListBox::ListBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height)
    : DropDownBox(parent, name, top, left, width) {
  SetHeight(height);
  const int32_t lineHeight = LineHeight();
  // Whole rows only: a height of 100 with a line height of 16 gives 6. This is computed once here,
  // and ScrollOffset relies on it later. Without a line height it is 0 instead of a division by
  // zero.
  visibleRows = lineHeight > 0 ? this->height / lineHeight : 0;
  ToolkitPicture(kBackgroundPicture);
}

// ---- Entries, filter and selection ------------------------------------------------------------------

void ListBox::RefillShown() {
  if (filter.empty()) {
    shown = items;
    return;
  }
  shown.clear();
  // The filter is lowered once, outside the loop; each label is lowered as it is compared. With
  // the filter "AB", both "Cable" and "abba" stay listed.
  const std::string wanted = ToLower(filter);
  for (const DropDownItem& item : items) {
    if (ToLower(item.label).find(wanted) != std::string::npos) shown.push_back(item);
  }
}

void ListBox::SetFilter(const std::string& text) {
  ScopedLock hold(lock);
  // An unchanged text skips the rebuild. After a real change the selected row number stays, so it
  // may name a different entry or lie past the end of the shorter list.
  if (text == filter) return;
  filter = text;
  RefillShown();
}

std::string ListBox::Filter() {
  ScopedLock hold(lock);
  return filter;
}

std::vector<DropDownItem> ListBox::Shown() {
  ScopedLock hold(lock);
  return shown;
}

// The filter text survives a clear, so entries added afterwards are still listed through it.
void ListBox::Clear() {
  DropDownBox::Clear();
  if (scrollBar != nullptr) scrollBar->SetPosition(0);
  ScopedLock hold(lock);
  shown.clear();
}

void ListBox::AddItem(const DropDownItem& item) {
  // The base call comes first because RefillShown rebuilds the whole list from the stored entries.
  // Each added entry therefore costs a full pass over them.
  DropDownBox::AddItem(item);
  ScopedLock hold(lock);
  RefillShown();
}

void ListBox::AddUniqueItem(const DropDownItem& item) {
  // Duplicates are looked for among all entries, not just the listed ones, so a label hidden by
  // the filter still blocks a second entry.
  if (FindLabel(items, item.label) >= 0) return;
  items.push_back(item);
  ScopedLock hold(lock);
  RefillShown();
}

void ListBox::SortByLabel() {
  DropDownBox::SortByLabel();
  ScopedLock hold(lock);
  RefillShown();
}

void ListBox::SortByValue() {
  DropDownBox::SortByValue();
  ScopedLock hold(lock);
  RefillShown();
}

std::string ListBox::GetSelectedLabel() {
  ScopedLock hold(lock);
  // Without a filter, an empty row list is filled from the entries before it is read. With a
  // filter set, an empty list means that nothing matched and must stay empty.
  if (shown.empty() && filter.empty()) shown = items;
  // The range test covers both -1 and a row number left over from a longer list; either gives an
  // empty string.
  return IsIndexOf(selected, shown) ? shown[selected].label : "";
}

std::string ListBox::GetSelectedValue() {
  ScopedLock hold(lock);
  if (shown.empty() && filter.empty()) shown = items;
  return IsIndexOf(selected, shown) ? shown[selected].value : "";
}

void ListBox::SelectFirst() { selected = 0; }

void ListBox::SelectLabel(const std::string& label) {
  ScopedLock hold(lock);
  // Only listed rows are searched, so a label the filter hides is not found. The earlier selection
  // is replaced in either case.
  selected = FindLabel(shown, label);
}

void ListBox::SelectValue(const std::string& value) {
  ScopedLock hold(lock);
  selected = FindValue(shown, value);
}

// ---- Scrolling and rows -------------------------------------------------------------------------------

float ListBox::ScrollOffset() {
  const float position = scrollBar != nullptr ? scrollBar->GetPosition() : 0.0f;
  if (position < 0.01f) return 0;
  // A list shorter than the box does not scroll: its rows stay where they start.
  const int32_t hiddenRows = std::max(static_cast<int32_t>(shown.size()) - visibleRows, 0);
  // With 30 rows, 10 of them visible, position 0.5 and a line height of 16, this is 20 x 0.5 x 16
  // = 160 pixels. Position 1 brings the last row to the bottom.
  return static_cast<float>(hiddenRows) * position * static_cast<float>(LineHeight());
}

int32_t ListBox::ShownRowAt(const MouseEventArgs& event) {
  const double lineHeight = LineHeight();
  if (lineHeight <= 0) return -1;
  const double offset = std::trunc(ScrollOffset());
  // With an offset of 160.7, top 50, a line height of 16 and y = 75, this is (160 + 75 - 50) / 16
  // = 11.56, so row 11. Space below the last row fails the range test and gives -1.
  const int32_t row = static_cast<int32_t>(std::trunc((offset + event.y - top) / lineHeight));
  return IsIndexOf(row, shown) ? row : -1;
}

void ListBox::OnUpdate() {
  ScopedLock hold(lock);
  // Drawing uses this stored offset, while ShownRowAt computes a fresh one, so a slider move shows
  // on screen only after the next update.
  scrollOffset = ScrollOffset();
  if (shown.empty() && filter.empty()) shown = items;
  // A move outside the box returns early in OnMouseMove and leaves hover alone, so the highlight
  // is removed here once the pointer has gone elsewhere.
  if (!IsHoverControl(this)) hover = -1;
}

// ---- Mouse --------------------------------------------------------------------------------------------

bool ListBox::Accepts(const MouseEventArgs& event) {
  return !disabled && !event.handled && (IsHoverControl(this) || Contains(event));
}

void ListBox::OnMouseMove(MouseEventArgs& event) {
  ScopedLock hold(lock);
  if (!Contains(event) || shown.empty()) return;
  hover = ShownRowAt(event);
  if (!tooltip.empty()) BringToFront();
  event.handled = true;
}

void ListBox::OnLeftClick(MouseEventArgs& event) {
  ScopedLock hold(lock);
  if (Accepts(event)) {
    DropFocus();
    // A click on the space below the last row yields -1 and so clears the selection. The row is
    // stored before the parent is told, so the parent can already read the new selection.
    if (!shown.empty()) selected = ShownRowAt(event);
    if (parent != nullptr) {
      parent->BringToFront();
      parent->OnChildActivated(this);
    }
  }
  // Marked handled even when the click was not accepted, for instance on a disabled list.
  event.handled = true;
}

void ListBox::OnRightClick(MouseEventArgs& event) {
  ScopedLock hold(lock);
  if (Accepts(event) && !shown.empty()) {
    // The parent gets the click as it arrived, not marked handled by the selection below.
    MouseEventArgs forwarded = event;
    // OnLeftClick takes the lock again while it is held here, so this depends on a lock the same
    // thread may enter twice. OnMouseWheel does the same with OnMouseMove.
    OnLeftClick(event);
    if (parent != nullptr) {
      forwarded.x += parent->GetLeft();
      forwarded.y += parent->GetTop();
      parent->OnRightClick(forwarded);
    }
  }
  event.handled = true;
}

void ListBox::OnLeftDrag(MouseEventArgs& event) {
  if (!event.leftDown) {
    OnLeftClick(event);
  } else {
    Control::OnLeftDrag(event);
  }
}

void ListBox::OnRightDrag(MouseEventArgs& event) {
  if (!event.rightDown) {
    OnRightClick(event);
  } else {
    Control::OnRightDrag(event);
  }
}

void ListBox::OnMouseWheel(MouseEventArgs& event) {
  ScopedLock hold(lock);
  if (event.handled || scrollBar == nullptr) return;
  // An empty list has nothing to scroll (and no row count to divide by).
  if (!shown.empty()) {
    // Turning the wheel up lowers the position. With 100 rows listed, a step without Shift is 5 /
    // 100 = 0.05 of the slider's range.
    const float step = (event.wheel > 0 ? -1.0f : 1.0f) * (ShiftHeld() ? 1.0f : 5.0f);
    const float position = scrollBar->GetPosition() + step / static_cast<float>(shown.size());
    scrollBar->SetPosition(std::min(std::max(position, 0.0f), 1.0f));
    scrollBar->NotifyParent();
    // The rows moved under a resting pointer, so the hovered row is worked out again.
    OnMouseMove(event);
    --hover;
  }
  event.handled = true;
}

// ---- Drawing ----------------------------------------------------------------------------------------

void ListBox::OnDraw() {
  ScopedLock hold(lock);
  ToolkitPicture(kBackgroundPicture).Draw(0, 0, width, height, Toolkit().Window.GuiAlpha);
  DrawBorder(DefaultBorderColor);
  bool scissor = false;
  PushScissor(*this, scissor);
  GL::PushMatrix();
  // The matrix carries the scroll offset, so rows are drawn at their unscrolled positions; y below
  // serves only to skip rows.
  glTranslated(0, -scrollOffset, 0);
  Font& font = *Toolkit().DefaultFont;
  const int32_t lineHeight = LineHeight();
  for (int32_t i = 0; i < static_cast<int32_t>(shown.size()); ++i) {
    const double y = i * lineHeight + 2 - scrollOffset;
    // One extra row is let through at each end so that partly visible rows are drawn, and the
    // scissor trims them. With height 100, line height 16 and offset 160, rows 9 to 17 pass: row 8
    // gives y = -30 and row 18 gives 130.
    if (y <= -lineHeight || y >= height + lineHeight) continue;
    if (i == hover) {
      SetColor(kWhite);
      glBegin(GL_QUADS);
      glVertex2d(1, i * lineHeight + 1);
      glVertex2d(1, (i + 1) * lineHeight - 1);
      glVertex2d(width - 1, (i + 1) * lineHeight - 1);
      glVertex2d(width - 1, i * lineHeight + 1);
      glEnd();
    }
    // Hovered and selected rows share the text colour; the white bar behind the text is what sets
    // the hovered one apart.
    SetColor(i == hover || i == selected ? hoverColor : kWhite);
    font.DrawText(font.ShownPart(shown[i].label, width - 2), 2, i * lineHeight + 2);  // only what shows
  }
  GL::PopMatrix();
  PopScissor(scissor);
}
