// gui/StretchLayout.h
// Stretches its one item over the width (kStretchWidth, 2) and/or height (kStretchHeight, 1) of
// the area it is given; in a direction without its flag the item keeps its own size (a stretched
// item is offered 0 there). GUI thread.
#pragma once

#include "gui/SingleItemLayout.h"

constexpr int32_t kStretchHeight = 1;
constexpr int32_t kStretchWidth = 2;

class StretchLayout : public SingleItemLayout {
 public:
  // Puts the item in stretched (it is placed with SetBounds) or keeping its size (it is given
  // top, left, width and height one by one, then Relayout).
  StretchLayout(int32_t flags, Control* item, LayoutPlacement placement = LayoutPlacement::Stretch);

  void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height) override;
};
