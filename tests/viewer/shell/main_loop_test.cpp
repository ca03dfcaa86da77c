// Which message ends the run from the main loop.
#include "viewer/shell/MainLoop.h"

#include <gtest/gtest.h>

#include <deque>

#include "gui/BusyScreen.h"
#include "gui/ToolkitContext.h"
#include "gui/WindowState.h"
#include "support/ScopedGuiState.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessage.h"

namespace {

// Shift+Escape tapped during a slow frame was missed: the loop looked at the key table only at the
// top of a turn, after the release had cleared it. Now the press itself, as its message is
// dispatched, ends the run.
TEST(MainLoop, APressOfEscapeWithShiftHeldEndsTheRun) {
  struct Case {
    uint32_t message;
    uint64_t key;
    bool shift;
    bool ends;
  } cases[] = {
      {platform::msg::kKeyDown, platform::vk::kEscape, true, true},
      {platform::msg::kSysKeyDown, platform::vk::kEscape, true, true},
      {platform::msg::kKeyDown, platform::vk::kEscape, false, false},  // Escape alone
      {platform::msg::kKeyUp, platform::vk::kEscape, true, false},     // the release
      {platform::msg::kKeyDown, platform::vk::kShift, true, false},    // Shift pressed first
      {platform::msg::kChar, 27, true, false},                         // the character it makes
  };
  for (const Case& c : cases) {
    WindowState state;
    state.KeyState[platform::vk::kShift & 0xFF] = c.shift ? 0x80 : 0;
    platform::WindowMessage message{};
    message.message = c.message;
    message.wparam = c.key;
    EXPECT_EQ(IsShiftEscapePress(message, state), c.ends) << c.message << " " << c.key << " " << c.shift;
  }
}

// Shift+Escape tapped while the busy screen was up did nothing: the load's pump dispatched the
// press and the release, and the loop, back from the load, found the keys up. Now the pump
// dispatches through the loop's own dispatch, which notes the press for the loop to take. A close,
// or that press, during a long load waited for the whole load; the load's progress now hears of
// both and stops.
//   pumped during the load                 -> the load goes on, the loop ends the run
//   Shift down, Esc down, Esc up, Shift up -> no, yes
//   Esc down, Esc up                       -> yes, no (Escape alone)
//   Shift down, 'A' down, 'A' up           -> yes, no
//   the window closed                      -> no, (the procedure has ended it)
TEST(MainLoop, AShiftEscapeTapOrACloseThatALoadLetsThroughStopsTheLoadAndIsKeptForTheLoop) {
  using platform::WindowMessage;
  const auto key = [](uint32_t message, int code) {
    return WindowMessage{message, static_cast<uint64_t>(code), 1};
  };
  constexpr uint32_t kDown = platform::msg::kKeyDown, kUp = platform::msg::kKeyUp;
  const int kShift = platform::vk::kShift, kEscape = platform::vk::kEscape;
  const WindowMessage close{platform::msg::kClose, 0, 0};
  const struct {
    std::deque<WindowMessage> pumped;
    bool load_goes_on;
    bool shift_escape;
  } cases[] = {
      {{key(kDown, kShift), key(kDown, kEscape), key(kUp, kEscape), key(kUp, kShift)}, false, true},
      {{key(kDown, kEscape), key(kUp, kEscape)}, true, false},
      {{key(kDown, kShift), key(kDown, 'A'), key(kUp, 'A')}, true, false},
      {{close}, false, false},
  };
  for (const auto& c : cases) {
    ScopedGuiState gui;
    Toolkit().Window.Running = true;
    std::deque<WindowMessage> waiting = c.pumped;
    BusyScreen busy;
    // Each message taken updates the key table as the window procedure's refresh would, and a
    // close ends the run as the procedure does.
    busy.SetMessagePump({[&waiting](WindowMessage& out) {
                           if (waiting.empty()) return false;
                           out = waiting.front();
                           waiting.pop_front();
                           if (out.message == platform::msg::kClose) Toolkit().Window.Running = false;
                           Toolkit().Window.KeyState[out.wparam & 0xFF] = out.message == platform::msg::kKeyDown ? 0x80 : 0;
                           return true;
                         },
                         DispatchNotingShiftEscape, RunIsEnding});
    busy.SetStatus(1, "Loading", "");
    EXPECT_EQ(busy.ShowProgress("Loading Scans... 10 files found"), c.load_goes_on) << c.pumped.size() << " messages";
    busy.Finish();
    EXPECT_TRUE(waiting.empty());
    EXPECT_EQ(TakeShiftEscapePress(), c.shift_escape) << c.pumped.size() << " messages";
    EXPECT_FALSE(TakeShiftEscapePress()) << "taken once";
    Toolkit().Window.Running = true;
  }
}

}  // namespace
