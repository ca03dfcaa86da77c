// gui/SingleItemLayout.h
// The common part of the layouts that hold exactly one item (AlignLayout, StretchLayout): adding
// replaces the item, and every measurement is the item's answer. The constructors always give
// them their item; while empty (the layout was added to itself) they measure 0. GUI thread.
#pragma once

#include "gui/AutoLayout.h"

class SingleItemLayout : public AutoLayout {
 public:
  // Both first empty the list: the layout holds the item given last.
  void Add(Control* item) override;
  void AddStretched(Control* item) override;

  int32_t GetWidth() override;
  int32_t WidthAtLeast(int32_t offered) override;
  int32_t MinimumWidth() override;
  int32_t GetHeight() override;
  int32_t HeightAtLeast(int32_t offered) override;
  int32_t MinimumHeight() override;

  int32_t Flags() const { return flags; }

 protected:
  SingleItemLayout(int32_t flags, Control* item, LayoutPlacement placement);
  // The item, or none while the layout is empty.
  Control* Item() const { return items.empty() ? nullptr : items.front().first; }
  bool ItemStretches() const { return !items.empty() && items.front().second == LayoutPlacement::Stretch; }

  int32_t flags;
};
