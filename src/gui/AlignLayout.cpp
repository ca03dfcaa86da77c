/*
 * Takes the offered area as its bounds, places the single item at the aligned corner, then shrinks
 * those bounds to the item.
 */
#include "gui/AlignLayout.h"

AlignLayout::AlignLayout(int32_t flags, Control* item)
    : SingleItemLayout(flags, item, LayoutPlacement::Stretch) {}

void AlignLayout::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  Control::SetBounds(newTop, newLeft, newWidth, newHeight);
  Control* item = Item();
  if (item == nullptr) return;
  int32_t y = top;
  int32_t x = left;
  if (flags & kAlignCenterY) y = top + (height - GetHeight()) / 2;
  if (flags & kAlignBottom) y = top + height - GetHeight();
  if (flags & kAlignCenterX) x = left + (width - GetWidth()) / 2;
  if (flags & kAlignRight) x = left + width - GetWidth();
  if (ItemStretches()) {
    item->SetBounds(y, x, width, height);
  } else {
    Keep(item, y, x);
  }
  // Read only after placement, since a stretched item may settle on a smaller size inside its own
  // SetBounds.
  Control::SetWidth(item->GetWidth());
  Control::SetHeight(item->GetHeight());
}
