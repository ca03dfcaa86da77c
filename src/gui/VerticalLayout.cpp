/*
 * Reports and applies the size of a column of items: the largest minimum width, and the sum of the
 * minimum heights.
 */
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
  StackItems(Axis::Vertical);
  // The given size serves only for placing the items; stacking may stretch them, so their heights
  // are summed afterwards.
  SetWidth(WidthAtLeast(0));
  SetHeight(SumHeights());
}
