// When a tooltip shows and where.
#include <gtest/gtest.h>

#include "gui/Control.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"
#include "gui/Tooltip.h"
#include "platform/Clock.h"
#include "support/ScopedGuiState.h"

// Hovering starts at `startMs` and the frame is drawn at `nowMs`; the tooltip shows only when the
// whole seconds differ by more than 1, so between one and two seconds of real hovering.
TEST(Tooltip, ShowsAfterMoreThanOneWholeSecondOfHovering) {
  struct Case {
    int64_t startMs, nowMs;
    bool due;
  } cases[] = {
      {1000, 2999, false}, {1000, 3000, true},  // 2.0 s
      {1900, 2999, false}, {1900, 3000, true},  // 1.1 s is enough when a second boundary passes twice
      {1000, 1999, false}, {1999, 3999, true},
  };
  for (const Case& k : cases) {
    ScopedGuiState clean;
    platform::ScopedFakeClock clock(k.startMs);
    Control c(nullptr, "c", 0, 0, 10, 10);
    c.SetTooltip("Close the window.");
    SetHoverControl(&c);
    clock.Set(k.nowMs);
    EXPECT_EQ(TooltipIsDue(c), k.due) << k.startMs << " -> " << k.nowMs;
  }
}

TEST(Tooltip, HiddenWhileAButtonIsHeldWithoutTextOrWithoutHover) {
  ScopedGuiState clean;
  platform::ScopedFakeClock clock(0);
  Control c(nullptr, "c", 0, 0, 10, 10);
  Control other(nullptr, "other", 0, 0, 10, 10);
  SetHoverControl(&c);
  clock.Set(5000);
  EXPECT_FALSE(TooltipIsDue(c)) << "empty tooltip";
  c.SetTooltip("Help");
  EXPECT_TRUE(TooltipIsDue(c));
  Toolkit().Input.current.leftDown = true;
  EXPECT_FALSE(TooltipIsDue(c));
  Toolkit().Input.current.leftDown = false;
  Toolkit().Input.current.rightDown = true;
  EXPECT_FALSE(TooltipIsDue(c));
  Toolkit().Input.current.rightDown = false;
  other.SetTooltip("Other");
  EXPECT_FALSE(TooltipIsDue(other)) << "only the hover control shows one";
}

TEST(Tooltip, PlacedTwentyPixelsRightOfAndBelowThePointer) {
  MouseEventArgs pointer;
  pointer.x = 10.7;
  pointer.y = 250.2;
  const TooltipPlacement at = PlaceTooltip(pointer);
  EXPECT_EQ(at.x, 30);
  EXPECT_EQ(at.y, 270);
}

// Tooltips ran off the window's right and bottom edges; now the box stays inside the window.
TEST(Tooltip, TheBoxIsKeptInsideTheWindow) {
  constexpr int kW = 800, kH = 600;
  struct Case {
    double x, y;
    int width, height;
    int boxX, boxY;
  } cases[] = {
      {100, 100, 120, 20, 120, 120},  // room: 20 right of and below the pointer
      {790, 100, 120, 20, 680, 120},  // at the right edge: moved left to end at the edge
      {100, 590, 120, 20, 120, 560},  // at the bottom: above the pointer
      {795, 595, 120, 20, 680, 565},  // in the corner: both
      {10, 10, 900, 700, 0, 0},       // larger than the window: from its corner
  };
  for (const Case& k : cases) {
    MouseEventArgs pointer;
    pointer.x = k.x;
    pointer.y = k.y;
    const TooltipBox box = FitTooltipBox(pointer, k.width, k.height, kW, kH);
    EXPECT_EQ(box.x, k.boxX) << k.x << "," << k.y;
    EXPECT_EQ(box.y, k.boxY) << k.x << "," << k.y;
    EXPECT_EQ(box.width, k.width);
    EXPECT_EQ(box.height, k.height);
  }
}

// A slider's value beside the pointer, a drop-down entry's tooltip and the name of the structure
// under the pointer ran off the window's right edge ("255.000" of "255.00000"); now the label
// with its 2-pixel background ends inside the window, moved left no further than needed.
TEST(Tooltip, ALabelBesideThePointerEndsInsideTheWindow) {
  constexpr int kW = 1280;
  struct Case {
    int x, width, left;
  } cases[] = {
      {1050, 60, 1050},  // room: where it was asked for
      {1218, 60, 1218},  // ends with its background at the edge
      {1235, 60, 1218},  // would pass it: moved left
      {1300, 60, 1218},  // asked for outside the window
      {100, 1400, 2},    // wider than the window: from its left edge
  };
  for (const Case& k : cases)
    EXPECT_EQ(LabelLeftInsideWindow(k.x, k.width, kW), k.left) << k.x << ", " << k.width;
}
