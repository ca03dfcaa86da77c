#include "gui/HorizontalLayout.h"

#include <algorithm>

int32_t HorizontalLayout::GetWidth() { return SumWidths(); }
int32_t HorizontalLayout::GetHeight() { return HeightAtLeast(0); }

int32_t HorizontalLayout::MinimumWidth() {
  int32_t sum = 0;
  for (const Item& item : items) sum += item.first->MinimumWidth();
  return sum;
}

int32_t HorizontalLayout::MinimumHeight() {
  int32_t tallest = 0;
  for (const Item& item : items) tallest = std::max(tallest, item.first->MinimumHeight());
  return tallest;
}

void HorizontalLayout::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  Control::SetBounds(newTop, newLeft, newWidth, newHeight);
  int32_t free = width;
  if (!reverse) {
    int32_t x = left;
    for (size_t i = 0; i < items.size(); ++i) {
      Control* item = items[i].first;
      if (items[i].second == LayoutPlacement::Stretch) {
        item->SetBounds(top, x, free, height);
      } else {
        Keep(item, top, x);
      }
      x += item->GetWidth();
      free -= item->GetWidth();
    }
  } else {
    for (size_t i = items.size(); i-- > 0;) {
      Control* item = items[i].first;
      const int32_t x = left + free - item->WidthAtLeast(free);
      if (items[i].second == LayoutPlacement::Stretch) {
        item->SetBounds(top, x, free, height);
      } else {
        Keep(item, top, x);
      }
      free -= item->GetWidth();
    }
  }
  SetWidth(SumWidths());
  SetHeight(HeightAtLeast(0));
}
