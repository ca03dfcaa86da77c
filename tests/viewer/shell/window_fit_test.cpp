// The main window's start size against the screen's usable area.
#include <gtest/gtest.h>

#include "viewer/shell/WindowFit.h"

namespace {

// The config.cfg of a 1280 x 800 screen on an 800 x 600 one made a window cut off by the screen's
// edge, with the agreement's Accept beyond it. Now the start size is no larger than the usable area
// less the frame, never below the minimum, and the window stands at the usable area's corner.
TEST(WindowFit, TheStartSizeFitsTheUsableAreaLessTheFrameAndKeepsTheMinimum) {
  struct Case {
    const char* what;
    int width, height;
    platform::ScreenArea usable;
    int frame_width, frame_height;
    StartPlace expected;
  };
  const Case cases[] = {
      {"fits as it is", 1024, 768, {0, 0, 1920, 1200}, 0, 0, {0, 0, 1024, 768}},
      {"the screen exactly", 1024, 768, {0, 0, 1024, 768}, 0, 0, {0, 0, 1024, 768}},
      {"a larger screen's size", 1280, 800, {0, 0, 1024, 768}, 0, 0, {0, 0, 1024, 768}},
      {"only too high", 1000, 900, {0, 0, 1280, 800}, 0, 0, {0, 0, 1000, 800}},
      {"a panel on top", 1280, 800, {0, 27, 1280, 773}, 0, 0, {0, 27, 1280, 773}},
      {"less the frame", 1280, 800, {0, 27, 1280, 773}, 2, 30, {0, 27, 1278, 743}},
      {"a screen below the minimum", 1280, 800, {0, 0, 800, 600}, 0, 0, {0, 0, 912, 600}},
      {"minimum in both sides", 1280, 800, {100, 50, 640, 480}, 0, 0, {100, 50, 912, 512}},
      {"a smaller size stays", 400, 300, {0, 0, 1024, 768}, 0, 0, {0, 0, 400, 300}},
      {"no usable area known", 1280, 800, {0, 0, 0, 0}, 0, 0, {0, 0, 1280, 800}},
  };
  for (const Case& c : cases) {
    const StartPlace place = FitOnScreen(c.width, c.height, c.usable, c.frame_width, c.frame_height, 912, 512);
    EXPECT_EQ(place.width, c.expected.width) << c.what;
    EXPECT_EQ(place.height, c.expected.height) << c.what;
    EXPECT_EQ(place.left, c.expected.left) << c.what;
    EXPECT_EQ(place.top, c.expected.top) << c.what;
  }
}

}  // namespace
