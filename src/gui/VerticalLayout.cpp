#include "gui/VerticalLayout.h"

#include <algorithm>

int32_t VerticalLayout::GetWidth() { return WidthAtLeast(0); }
int32_t VerticalLayout::GetHeight() { return SumHeights(); }

int32_t VerticalLayout::MinimumWidth() {
  int32_t widest = 0;
  for (const Item& item : items) widest = std::max(widest, item.first->MinimumWidth());
  return widest;
}

int32_t VerticalLayout::MinimumHeight() {
  int32_t sum = 0;
  for (const Item& item : items) sum += item.first->MinimumHeight();
  return sum;
}

void VerticalLayout::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  Control::SetBounds(newTop, newLeft, newWidth, newHeight);
  int32_t free = height;
  if (!reverse) {
    int32_t y = top;
    for (size_t i = 0; i < items.size(); ++i) {
      Control* item = items[i].first;
      if (items[i].second == LayoutPlacement::Stretch) {
        item->SetBounds(y, left, width, free);
      } else {
        Keep(item, y, left);
      }
      y += item->GetHeight();
      free -= item->GetHeight();
    }
  } else {
    for (size_t i = items.size(); i-- > 0;) {
      Control* item = items[i].first;
      const int32_t y = top + free - item->HeightAtLeast(free);
      if (items[i].second == LayoutPlacement::Stretch) {
        item->SetBounds(y, left, width, free);
      } else {
        Keep(item, y, left);
      }
      free -= item->GetHeight();
    }
  }
  SetWidth(WidthAtLeast(0));
  SetHeight(SumHeights());
}
