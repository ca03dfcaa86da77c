// When a tooltip shows and where.
#include <gtest/gtest.h>

#include "gui/Control.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitState.h"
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
  CurrentMouseEvent().leftDown = true;
  EXPECT_FALSE(TooltipIsDue(c));
  CurrentMouseEvent().leftDown = false;
  CurrentMouseEvent().rightDown = true;
  EXPECT_FALSE(TooltipIsDue(c));
  CurrentMouseEvent().rightDown = false;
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
