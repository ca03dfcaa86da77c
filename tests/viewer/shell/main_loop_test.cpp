// Which message ends the run from the main loop.
#include "viewer/shell/MainLoop.h"

#include <gtest/gtest.h>

#include "gui/WindowState.h"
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

}  // namespace
