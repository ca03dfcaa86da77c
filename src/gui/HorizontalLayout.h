// gui/HorizontalLayout.h
// Places its items side by side, left to right (or, reversed, from the right edge backwards).
// After placement it has the size of its content: width = sum of item widths, height = the tallest
// item. A stretched item takes all the width still free, so it is normally the last item (or,
// reversed, the first). GUI thread.
//
//   SetBounds(10, 20, 300, 40) with keep-size items 50 and 30 wide -> lefts 20 and 70, width 80
//   the same reversed                                              -> lefts 240 and 290
#pragma once

#include "gui/AutoLayout.h"

class HorizontalLayout : public AutoLayout {
 public:
  int32_t GetWidth() override;       // SumWidths
  int32_t GetHeight() override;      // HeightAtLeast(0)
  int32_t MinimumWidth() override;   // sum of the item minimum widths
  int32_t MinimumHeight() override;  // largest item minimum height
  void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height) override;
};
