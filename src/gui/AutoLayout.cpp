/*
 * Keeps an ordered list of controls, each with a placement mark, as the state its operations
 * share. StackItems reads the bounds already stored in the layout, so they must be set before it
 * runs. Keep-size items go through Keep, stretched ones through their own SetBounds, which is how
 * an area travels down nested layouts. Attaching and clearing recurse only into layouts that were
 * added stretched.
 */
#include "gui/AutoLayout.h"

#include <algorithm>

#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"

namespace {

constexpr int32_t kNoMinimum = 5000000;

// Zero stands for nothing found yet, so minimums of 0, 40, 25 and 5000000 give 25, and an empty
// list gives 0.
template <typename Measure>
int32_t SmallestPositive(const std::vector<AutoLayout::Item>& items, Measure measure) {
  int32_t smallest = 0;
  for (const AutoLayout::Item& item : items) {
    const int32_t value = measure(item.first);
    if (value > 0 && value < kNoMinimum && (smallest == 0 || value < smallest)) smallest = value;
  }
  return smallest;
}

}  // namespace

AutoLayout::AutoLayout() : Control(nullptr) {}

void AutoLayout::RemoveAll() { items.clear(); }

// A layout listed in itself would make passes such as Hide and Show call themselves without end.
void AutoLayout::Add(Control* item) {
  if (item != this) items.emplace_back(item, LayoutPlacement::KeepSize);
}

void AutoLayout::AddStretched(Control* item) {
  if (item != this) items.emplace_back(item, LayoutPlacement::Stretch);
}

void AutoLayout::AddAll(std::vector<Control*> list) {
  for (Control* item : list) items.emplace_back(item, LayoutPlacement::KeepSize);
}

// A nested layout attaches its items only when it was added stretched; one added with keep size is
// itself added to its parent, if it has one.
void AutoLayout::AttachChildren() {
  for (const Item& item : items) {
    if (item.second == LayoutPlacement::KeepSize) {
      if (Control* owner = item.first->GetParent()) owner->AddChild(item.first);
    } else if (auto* nested = dynamic_cast<AutoLayout*>(item.first); nested != nullptr && nested != this) {
      nested->AttachChildren();
    }
  }
}

int32_t AutoLayout::SumWidths() {
  int32_t sum = 0;
  for (const Item& item : items) sum += item.first->GetWidth();
  return sum;
}

int32_t AutoLayout::SumHeights() {
  int32_t sum = 0;
  for (const Item& item : items) sum += item.first->GetHeight();
  return sum;
}

void AutoLayout::Reflow() { SetBounds(GetTop(), GetLeft(), GetWidth(), GetHeight()); }

void AutoLayout::SetReverse(bool value) { reverse = value; }

void AutoLayout::Clear(bool deleteItems) {
  // Works on a copy with the list already emptied, so a nested layout that leads back here finds
  // nothing left to clear or delete.
  const std::vector<Item> taken = items;
  items.clear();
  std::vector<Control*> deleted;  // an item listed twice is deleted once
  for (const Item& item : taken) {
    if (std::find(deleted.begin(), deleted.end(), item.first) != deleted.end()) continue;
    if (item.second == LayoutPlacement::Stretch) {
      if (auto* nested = dynamic_cast<AutoLayout*>(item.first)) nested->Clear(deleteItems);
    }
    if (deleteItems && !IsSharedSpacer(item.first)) {
      deleted.push_back(item.first);
      delete item.first;
    }
  }
}

void AutoLayout::OnDraw() { DrawBorder(DefaultBorderColor); }

void AutoLayout::Hide() {
  for (const Item& item : items) item.first->Hide();
}
void AutoLayout::Show() {
  for (const Item& item : items) item.first->Show();
}
void AutoLayout::Disable() {
  for (const Item& item : items) item.first->Disable();
}
void AutoLayout::Enable() {
  for (const Item& item : items) item.first->Enable();
}

int32_t AutoLayout::WidthAtLeast(int32_t offered) {
  int32_t widest = offered;
  for (const Item& item : items) widest = std::max(widest, item.first->GetWidth());
  return widest;
}

int32_t AutoLayout::HeightAtLeast(int32_t offered) {
  int32_t tallest = offered;
  for (const Item& item : items) tallest = std::max(tallest, item.first->GetHeight());
  return tallest;
}

int32_t AutoLayout::MinimumWidth() {
  return SmallestPositive(items, [](Control* c) { return c->MinimumWidth(); });
}

int32_t AutoLayout::MinimumHeight() {
  return SmallestPositive(items, [](Control* c) { return c->MinimumHeight(); });
}

void AutoLayout::Keep(Control* item, int32_t itemTop, int32_t itemLeft) {
  item->SetTop(itemTop);
  item->SetLeft(itemLeft);
  item->Relayout();
}

// For a horizontal area with left 0, width 100 and keep-size buttons 30 and 20 wide, forward order
// puts them at 0 and 30; reversed, the last goes to 80 and the first to 50.
void AutoLayout::StackItems(Axis axis) {
  const bool horizontal = axis == Axis::Horizontal;
  const auto length = [horizontal](Control* item) { return horizontal ? item->GetWidth() : item->GetHeight(); };
  // Puts item i at `at` along the axis; a stretched one gets `room` of length.
  const auto place = [&](size_t i, int32_t at, int32_t room) {
    Control* item = items[i].first;
    const int32_t itemTop = horizontal ? top : at;
    const int32_t itemLeft = horizontal ? at : left;
    if (items[i].second == LayoutPlacement::Stretch) {
      item->SetBounds(itemTop, itemLeft, horizontal ? room : width, horizontal ? height : room);
    } else {
      Keep(item, itemTop, itemLeft);
    }
  };
  const int32_t start = horizontal ? left : top;
  int32_t free = horizontal ? width : height;
  if (!reverse) {
    int32_t at = start;
    for (size_t i = 0; i < items.size(); ++i) {
      place(i, at, free);
      // Measured after placing, because SetBounds may have changed the length of a stretched item;
      // the next item starts where this one really ends.
      at += length(items[i].first);
      free -= length(items[i].first);
    }
  } else {
    // The index is compared before it is decremented, so the unsigned count ends after item 0 and
    // an empty list is skipped.
    for (size_t i = items.size(); i-- > 0;) {
      Control* item = items[i].first;
      // Asked before placing, because the position depends on the length; an answer equal to free
      // puts the item at the start edge.
      const int32_t wanted = horizontal ? item->WidthAtLeast(free) : item->HeightAtLeast(free);
      place(i, start + free - wanted, free);
      free -= length(item);
    }
  }
}
