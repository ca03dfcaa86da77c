// gui/VerticalLayout.h
// Places its items one below the other, top to bottom (or, reversed, from the bottom edge
// upwards). After placement: width = the widest item, height = sum of item heights. A form's
// content is one of these. GUI thread.
//
//   keep-size label 20 high, then a stretched nested layout, SetBounds(y, x, w, 200)
//     -> label at y, nested layout at y + 20 with height 180
#pragma once

#include "gui/AutoLayout.h"

class VerticalLayout : public AutoLayout {
 public:
  int32_t GetWidth() override;       // WidthAtLeast(0)
  int32_t GetHeight() override;      // SumHeights
  int32_t MinimumWidth() override;   // largest item minimum width
  int32_t MinimumHeight() override;  // sum of the item minimum heights
  void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height) override;
};
