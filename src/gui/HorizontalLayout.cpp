/*
 * Derives its sizes from the items on each call, so an empty layout measures 0 by 0 at minimum.
 */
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
  StackItems(Axis::Horizontal);
  // Shrinks only after stacking, which needs the offered width: reversed items start from its
  // right edge, 20 + 300 = 320 in the header's example.
  SetWidth(SumWidths());
  SetHeight(HeightAtLeast(0));
}
