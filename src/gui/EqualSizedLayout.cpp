/*
 * Walks the items once with a running corner (x, y) and gives each the same size. The corner moves
 * only along a shared axis; along the other, items keep the same edge and get the full extent.
 */
#include "gui/EqualSizedLayout.h"

void EqualSizedLayout::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  Control::SetBounds(newTop, newLeft, newWidth, newHeight);
  // Also keeps n from being zero in the divisions below.
  if (items.empty()) return;
  const uint32_t n = static_cast<uint32_t>(items.size());
  const bool shareWidth = (flags & kShareWidth) != 0;
  const bool shareHeight = (flags & kShareHeight) != 0;
  // The remainder is dropped: 100 wide over 3 items gives 33 each and leaves 1 pixel unused.
  const int32_t w = shareWidth ? static_cast<int32_t>(static_cast<uint32_t>(width) / n) : width;
  const int32_t h = shareHeight ? static_cast<int32_t>(static_cast<uint32_t>(height) / n) : height;
  int32_t y = top;
  int32_t x = left;
  for (const Item& entry : items) {
    Control* item = entry.first;
    if (entry.second == LayoutPlacement::Stretch) {
      item->SetBounds(y, x, w, h);
    } else {
      item->SetTop(y);
      item->SetLeft(x);
      item->SetWidth(w);
      item->SetHeight(h);
      item->Relayout();
    }
    if (shareWidth) x += w;
    if (shareHeight) y += h;
  }
}
