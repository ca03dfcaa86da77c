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
