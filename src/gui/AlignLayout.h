// gui/AlignLayout.h
// Aligns its one item inside the area it is given. Flags: kAlignCenterX (0x10), kAlignRight
// (0x08), kAlignCenterY (0x20), kAlignBottom (0x02); none: top-left. Halves round toward zero;
// when both flags of one direction are set, right (bottom) wins over centre. A keep-size item is
// moved; a stretched item (normally a nested layout) gets SetBounds at the aligned place with the
// whole area and then shrinks to its content. The layout then has the item's size. GUI thread.
//
//   flags 0x10 | 0x20, a 40 x 20 keep-size button, area (0, 0, 100, 60) -> button at top 20, left 30
#pragma once

#include "gui/SingleItemLayout.h"

constexpr int32_t kAlignBottom = 0x02;
constexpr int32_t kAlignRight = 0x08;
constexpr int32_t kAlignCenterX = 0x10;
constexpr int32_t kAlignCenterY = 0x20;

class AlignLayout : public SingleItemLayout {
 public:
  // Puts the item in stretched.
  AlignLayout(int32_t flags, Control* item);

  void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height) override;
};
