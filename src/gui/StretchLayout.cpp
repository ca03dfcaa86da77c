/*
 * Takes an area, passes it to the one item, and then sets its own size in each stretched direction
 * from SumWidths or SumHeights.
 */
#include "gui/StretchLayout.h"

StretchLayout::StretchLayout(int32_t flags, Control* item, LayoutPlacement placement)
    : SingleItemLayout(flags, item, placement) {}

void StretchLayout::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  Control::SetBounds(newTop, newLeft, newWidth, newHeight);
  Control* item = Item();
  if (item == nullptr) return;
  const bool stretchWidth = (flags & kStretchWidth) != 0;
  const bool stretchHeight = (flags & kStretchHeight) != 0;
  if (ItemStretches()) {
    // With kStretchWidth alone, an area 200 wide and 50 high offers the item 200 by 0.
    item->SetBounds(top, left, stretchWidth ? width : 0, stretchHeight ? height : 0);
  } else {
    item->SetTop(top);
    item->SetLeft(left);
    item->SetWidth(stretchWidth ? width : item->GetWidth());
    item->SetHeight(stretchHeight ? height : item->GetHeight());
    item->Relayout();
  }
  // Must follow the item's placement, since the sums are taken afterwards.
  if (stretchWidth) Control::SetWidth(SumWidths());
  if (stretchHeight) Control::SetHeight(SumHeights());
}
