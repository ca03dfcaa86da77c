/*
 * Turns scripted pointer and key actions into platform messages and hands each to the toolkit at
 * once. Mouse actions update the remembered position or buttons first and build the message from
 * them, so a press lands where the last move ended. Key actions step the keyboard tables before
 * their message goes out.
 */
#include "ScriptedInput.h"  // this folder: the library itself is built without tests/ on its path

#include <algorithm>
#include <cstdlib>

#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"

using platform::WindowMessage;
namespace msg = platform::msg;
namespace mk = platform::mk;

uint64_t ScriptedInput::ButtonBits() const {
  return (left_ ? mk::kLButton : 0) | (right_ ? mk::kRButton : 0);
}

void ScriptedInput::SendMouse(uint32_t message, uint64_t wparam) {
  Send({message, wparam, platform::PackPoint(x_, y_)});
}

void ScriptedInput::Send(const WindowMessage& message) {
  if (IsQueuedMouseMessage(message.message)) {
    HandleMouseMessage(message);
    return;
  }
  DeliverKeyMessage(message);
}

void ScriptedInput::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
  SendMouse(msg::kMouseMove, ButtonBits());
}

void ScriptedInput::LeftDown() {
  // Set before the bits are read, so the press carries its own button; LeftUp clears it first, so
  // the release does not.
  left_ = true;
  SendMouse(msg::kLButtonDown, ButtonBits());
}

void ScriptedInput::LeftUp() {
  left_ = false;
  SendMouse(msg::kLButtonUp, ButtonBits());
}

void ScriptedInput::RightDown() {
  right_ = true;
  SendMouse(msg::kRButtonDown, ButtonBits());
}

void ScriptedInput::RightUp() {
  right_ = false;
  SendMouse(msg::kRButtonUp, ButtonBits());
}

void ScriptedInput::LeftClickAt(int x, int y) {
  MoveTo(x, y);
  LeftDown();
  LeftUp();
}

void ScriptedInput::RightClickAt(int x, int y) {
  MoveTo(x, y);
  RightDown();
  RightUp();
}

void ScriptedInput::LeftDrag(int fromX, int fromY, int toX, int toY, int steps) {
  MoveTo(fromX, fromY);
  LeftDown();
  // At least one step, so the division is valid and the drag reaches its end.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step exact: 0 to 10 in 3 steps visits 3, 6, 10.
    MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  }
  LeftUp();
}

void ScriptedInput::Wheel(int notches) {
  const int step = notches > 0 ? platform::WheelStep : -platform::WheelStep;
  // Each notch is a message of its own; 0 sends none.
  for (int i = 0; i < std::abs(notches); ++i) {
    Send({msg::kMouseWheel, platform::PackWheel(step, ButtonBits()), platform::PackPoint(x_, y_)});
  }
}

void ScriptedInput::UpdateKeyTables(int virtualKey, bool down) {
  WindowState& window = Toolkit().Window;
  window.SwapKeyTables();
  // Starting from the previous state leaves this key as the one possible difference between the
  // tables.
  std::copy(window.PreviousKeyState, window.PreviousKeyState + 256, window.KeyState);
  uint8_t& entry = window.KeyState[virtualKey & 0xFF];
  // Only the top bit tells down from up; the other bits are kept, so 0x01 becomes 0x81 and back.
  entry = down ? static_cast<uint8_t>(entry | 0x80) : static_cast<uint8_t>(entry & ~0x80);
}

void ScriptedInput::KeyDown(int virtualKey) {
  UpdateKeyTables(virtualKey, true);
  Send({msg::kKeyDown, static_cast<uint64_t>(virtualKey), 0});
}

void ScriptedInput::KeyUp(int virtualKey) {
  UpdateKeyTables(virtualKey, false);
  Send({msg::kKeyUp, static_cast<uint64_t>(virtualKey), 0});
}

void ScriptedInput::Char(unsigned char character) {
  WindowState& window = Toolkit().Window;
  window.SwapKeyTables();
  // No key changes here, so both tables end up equal and an earlier press no longer shows as new.
  std::copy(window.PreviousKeyState, window.PreviousKeyState + 256, window.KeyState);
  Send({msg::kChar, character, 0});
}

void ScriptedInput::Type(const std::string& text) {
  for (unsigned char c : text) Char(c);
}
