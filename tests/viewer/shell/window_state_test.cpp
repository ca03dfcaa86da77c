/*
 * Checks the window's size, stereo, timer, key and close handling without opening a window, by
 * calling the functions directly or passing made-up messages to MainWindowProc. The size cases
 * work on a local WindowState, while the message tests act on the one shared through
 * Toolkit().Window. What such a test leaves there is seen by later tests, so the size, stereo mode
 * and running flag are put back after use.
 */
#include <gtest/gtest.h>

#include "gui/ToolkitContext.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessage.h"
#include "viewer/shell/MainWindowProc.h"
#include "viewer/shell/RenderFrame.h"
#include "viewer/shell/ResizeWindowState.h"
#include "viewer/shell/StereoEyes.h"
#include "atlasviews/Scene.h"

namespace {
using namespace platform;

TEST(ResizeWindowState, RoundsTheWidthAndHalvesItForPassiveStereo) {
  struct Case {
    int stereo;
    bool two_view;
    int w, h;
    int width, height;
    float aspect;
  };
  // Widths round down to a multiple of 4 but stay at least 4, and a height of 0 becomes 1, which
  // keeps the aspect's division valid. Halving comes before rounding: 1030 gives 515, then 512,
  // and 512 / 800 is 0.64. Only a size of 0 in both directions counts as minimised.
  const Case cases[] = {
      {0, false, 1023, 0, 1020, 1, 1020.0f},
      {0, false, 0, 0, 908, 512, 1.0f},  // minimised: nothing changes
      {0, false, 1280, 1024, 1280, 1024, 1.25f},
      {0, false, 0, 5, 4, 5, 0.8f},      // the width never reaches 0
      {0, false, 3, 5, 4, 5, 0.8f},
      {1, false, 2560, 1440, 1280, 1440, 1280.0f / 1440.0f},  // each eye gets half
      {1, false, 1030, 800, 512, 800, 0.64f},
      {1, true, 2560, 1440, 2560, 1440, 2560.0f / 1440.0f},    // two views squeeze the tree instead
      {2, false, 2560, 1440, 2560, 1440, 2560.0f / 1440.0f},
  };
  for (const Case& c : cases) {
    WindowState state;
    state.StereoMode = c.stereo;
    state.TwoView = c.two_view;
    ResizeWindowState(state, c.w, c.h);
    EXPECT_EQ(state.Width, c.width) << c.w << " x " << c.h;
    EXPECT_EQ(state.Height, c.height) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(state.Aspect, c.aspect) << c.w << " x " << c.h;
  }
}

// Regression: the halving for passive stereo used to happen once at start-up, so the first size
// message of the window undid it. Now every size message keeps the halved width.
TEST(ResizeWindowState, LaterSizeMessagesKeepThePassiveStereoHalf) {
  WindowState& state = Toolkit().Window;
  // A copy, not a reference, so the shared window's values can be restored below.
  const WindowState saved = state;
  state.StereoMode = 1;
  state.TwoView = false;
  MainWindowProc({msg::kSize, 0, PackPoint(2560, 1440)});
  EXPECT_EQ(state.Width, 1280);
  MainWindowProc({msg::kSize, 1, 0});  // minimised
  EXPECT_EQ(state.Width, 1280);
  EXPECT_EQ(state.Height, 1440);
  state.StereoMode = saved.StereoMode;
  state.Width = saved.Width;
  state.Height = saved.Height;
  state.Aspect = saved.Aspect;
}

TEST(StereoEyes, OffsetsFollowSeparationWidthVolumeAndReversal) {
  struct Case {
    float separation;
    int width;
    double extent;
    bool reverse;
    double x3d, x2d;
  };
  // The 2D offset is separation * width / 40: 0.2 * 1280 / 40 = 6.4. The 3D offset is separation *
  // extent / 10, so -0.5 with 100 gives -5, but an extent of -1 leaves the bare separation.
  // Reversal flips both signs.
  const Case cases[] = {
      {0.2f, 1280, -1, false, 0.2f, 6.4},
      {0.2f, 1280, 500, false, 0.2f * 50.0, 6.4},
      {-0.5f, 800, 100, false, -5.0, -10.0},
      {0.25f, 800, 100, true, -2.5, -5.0},
      {0.0f, 1280, 100, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const EyeOffsets offsets = ComputeEyeOffsets(c.separation, c.width, c.extent, c.reverse);
    EXPECT_NEAR(offsets.x3d, c.x3d, 1e-6) << c.separation << " " << c.extent;
    EXPECT_NEAR(offsets.x2d, c.x2d, 1e-6) << c.separation << " " << c.width;
  }
}

TEST(StereoEyes, EachEyeSeesItsShiftAndTheSettingsComeBack) {
  CurrentDrawSettings settings;
  settings.TranslateX2D = 10;
  settings.TranslateX3D = 20;
  std::vector<std::vector<double>> seen;
  // Eye 0 adds the offsets and eye 1 subtracts them: 10 + 32 = 42 against 10 - 32 = -22 in 2D,
  // 21.5 against 18.5 in 3D. The callback records the values during each pass because they are
  // restored afterwards.
  DrawBothEyes(settings, EyeOffsets{1.5, 32}, [&](int eye) {
    seen.push_back({static_cast<double>(eye), static_cast<double>(Toolkit().Window.CurrentEye), settings.TranslateX2D,
                    settings.TranslateX3D});
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<double>{0, 0, 42, 21.5}));
  EXPECT_EQ(seen[1], (std::vector<double>{1, 1, -22, 18.5}));
  EXPECT_EQ(settings.TranslateX2D, 10);
  EXPECT_EQ(settings.TranslateX3D, 20);
  EXPECT_EQ(settings.StereoTranslateX2D, 32) << "the offsets stay after the frame";
  EXPECT_EQ(settings.StereoTranslateX3D, 1.5);
}

TEST(MainWindowProc, MinimumSizeWaitsForTheAreaOfInterestRow) {
  struct Case {
    bool document;
    int row;
    int width;
  };
  // The row counts only with a document open and a position other than -1; otherwise the width is
  // 910. With both, it is the row plus 40 but at least 912, so 872 still gives 912 and 873 is the
  // first to widen it.
  const Case cases[] = {{false, -1, 910}, {true, -1, 910}, {false, 2000, 910}, {true, 800, 912}, {true, 872, 912},
                        {true, 873, 913}, {true, 1200, 1240}};
  for (const Case& c : cases) {
    const MinimumSize size = MinimumWindowSize(c.document, c.row);
    EXPECT_EQ(size.width, c.width) << c.document << " " << c.row;
    EXPECT_EQ(size.height, 512);
  }
}

// Regression: a screenshot was taken on every frame while the key table showed Print Screen down;
// now one is taken per press.
TEST(RenderFrame, PrintScreenFiresOncePerPress) {
  // The latch remembers the last state it was given, so it has to be asked once per frame, also
  // while the key is up; the release at index 4 is what lets index 5 fire again.
  PressLatch latch;
  const bool down[] = {false, true, true, true, false, true, false, false};
  const bool fired[] = {false, true, false, false, false, true, false, false};
  for (std::size_t i = 0; i < sizeof down; ++i) EXPECT_EQ(latch.Pressed(down[i]), fired[i]) << i;
}

TEST(MainWindowProc, TimersKeyTablesAndCloseRequests) {
  WindowState& state = Toolkit().Window;
  const bool caret = state.CaretVisible;
  EXPECT_EQ(MainWindowProc({msg::kTimer, shell_timers::kCaretBlink, 0}), 0);
  EXPECT_NE(state.CaretVisible, caret);
  MainWindowProc({msg::kTimer, 4711, 0});
  MainWindowProc({msg::kTimer, shell_timers::kKeepAlive, 0});
  MainWindowProc({msg::kTimer, shell_timers::kUpdate, 0});
  EXPECT_NE(state.CaretVisible, caret) << "other timers leave the caret alone";

  // Each key message makes the current table the previous one and fills the other anew.
  uint8_t* const before = state.KeyState;
  // Escape is marked down only in the table about to become the previous one, so the checks below
  // can tell the two tables apart.
  state.KeyState[vk::kEscape] = kKeyDownBit;
  MainWindowProc({msg::kKeyUp, vk::kEscape, 0});
  EXPECT_EQ(state.PreviousKeyState, before);
  EXPECT_TRUE(state.WasKeyDown(vk::kEscape));
  EXPECT_FALSE(state.IsKeyDown(vk::kEscape)) << "refilled from the system's (empty) table";

  // Closing must turn a running state into a stopped one, so the test is meaningless if the flag
  // is already false.
  ASSERT_TRUE(state.Running);
  MainWindowProc({msg::kClose, 0, 0});
  EXPECT_FALSE(state.Running);
  WindowMessage posted;
  ASSERT_TRUE(PeekMessage(posted));
  EXPECT_EQ(posted.message, msg::kQuit);
  // The flag is shared, and a later test would otherwise start with a stopped program.
  state.Running = true;
}

}  // namespace
