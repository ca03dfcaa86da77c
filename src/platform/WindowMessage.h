// platform/WindowMessage.h
// The records the window procedure and the input queue work on: {message, wparam, lparam}, with
// the message numbers and packing rules of the original window-message model, so that mouse and
// key handling reads the same fields whichever windowing system produced the event.
// Mouse: lparam holds x in its low 16 bits and y in the next 16 (both signed 16-bit, client
// coordinates); wparam holds the button-state bits; the wheel's delta is the signed high 16 bits of
// wparam (positive away from the user). Keys: wparam is the virtual-key code (VirtualKeys.h);
// characters: wparam is the Windows-1252 code.
#pragma once

#include <cstdint>

namespace platform {

struct WindowMessage {
  uint32_t message = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
};

namespace msg {
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kSize = 0x0005;          // lparam: client width (low 16), height (high 16)
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kEndSession = 0x0016;
constexpr uint32_t kGetMinMaxInfo = 0x0024;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;
constexpr uint32_t kDeadChar = 0x0103;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kSysCommand = 0x0112;
constexpr uint32_t kTimer = 0x0113;         // wparam: timer id
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kLButtonDblClk = 0x0203;  // never produced here: the window has no double clicks
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kMouseWheel = 0x020A;
}  // namespace msg

// Button-state bits of mouse messages' wparam.
namespace mk {
constexpr uint64_t kLButton = 0x0001;
constexpr uint64_t kRButton = 0x0002;
constexpr uint64_t kShift = 0x0004;
constexpr uint64_t kControl = 0x0008;
}  // namespace mk

constexpr int64_t PackPoint(int x, int y) {
  return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int PointX(int64_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
constexpr int PointY(int64_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }
constexpr int WheelDelta(uint64_t wparam) { return static_cast<int16_t>((wparam >> 16) & 0xFFFF); }
constexpr uint64_t PackWheel(int delta, uint64_t buttons) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | (buttons & 0xFFFF);
}
constexpr int WheelStep = 120;  // one notch

}  // namespace platform
