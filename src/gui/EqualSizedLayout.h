// gui/EqualSizedLayout.h
// Shares its area equally among its items: kShareWidth (2) gives each width / n side by side,
// kShareHeight (1) gives each height / n one below the other; with both, each item steps right
// and down. Keep-size items get the share through SetWidth/SetHeight, then Relayout. The layout
// keeps the bounds it was given. GUI thread.
//
//   flags 2 | 1, four items over 200 x 100 at (0, 0) -> each 50 x 25, at (top, left)
//   (0, 0), (25, 50), (50, 100), (75, 150)
#pragma once

#include "gui/AutoLayout.h"

constexpr int32_t kShareHeight = 1;
constexpr int32_t kShareWidth = 2;

class EqualSizedLayout : public AutoLayout {
 public:
  explicit EqualSizedLayout(int32_t flags = 0) : flags(flags) {}

  void SetBounds(int32_t top, int32_t left, int32_t width, int32_t height) override;
  void SetFlags(int32_t value) { flags = value; }
  int32_t Flags() const { return flags; }

 private:
  int32_t flags;
};
