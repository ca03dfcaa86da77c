/*
 * Keeps a layout's list down to one entry by emptying it before the base class adds the next item,
 * and forwards each measurement to that item, with 0 as the answer when there is none.
 */
#include "gui/SingleItemLayout.h"

SingleItemLayout::SingleItemLayout(int32_t flags, Control* item, LayoutPlacement placement)
    : flags(flags) {
  if (placement == LayoutPlacement::Stretch) {
    // Virtual calls in a constructor do not reach derived classes; the qualified name makes that
    // plain.
    SingleItemLayout::AddStretched(item);
  } else {
    SingleItemLayout::Add(item);
  }
}

void SingleItemLayout::Add(Control* item) {
  items.clear();
  AutoLayout::Add(item);
}

void SingleItemLayout::AddStretched(Control* item) {
  items.clear();
  AutoLayout::AddStretched(item);
}

int32_t SingleItemLayout::GetWidth() { return Item() ? Item()->GetWidth() : 0; }
int32_t SingleItemLayout::WidthAtLeast(int32_t offered) { return Item() ? Item()->WidthAtLeast(offered) : 0; }
int32_t SingleItemLayout::MinimumWidth() { return Item() ? Item()->MinimumWidth() : 0; }
int32_t SingleItemLayout::GetHeight() { return Item() ? Item()->GetHeight() : 0; }
int32_t SingleItemLayout::HeightAtLeast(int32_t offered) { return Item() ? Item()->HeightAtLeast(offered) : 0; }
int32_t SingleItemLayout::MinimumHeight() { return Item() ? Item()->MinimumHeight() : 0; }
