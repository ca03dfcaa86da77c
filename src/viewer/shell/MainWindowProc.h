// viewer/shell/MainWindowProc.h
// The main window's procedure: every message of the main window comes here from the message loop
// (and from the busy screen's pump). Key messages first refresh the two key-state tables; mouse
// messages go to the toolkit's input queue; keys to the keyboard-focus control and the slice keys
// (not while the busy screen is up: a half-loaded body area is not stepped); size messages resize
// WindowState and lay the tree out (during a load the busy screen does that when the load ends);
// close requests clear Running and post the quit message;
// the three timers drive the server link and the caret (a fourth, while a docked form slides, only
// brings frames). Input, size and close messages are
// followed by a frame unless the busy screen is up. Main thread only.
#pragma once

#include <cstdint>

#include "platform/WindowMessage.h"

namespace shell_timers {
constexpr int kKeepAlive = 2361;   // every 15 s: keep the server connections alive
constexpr int kCaretBlink = 2362;  // every caret-blink interval: flip CaretVisible
constexpr int kUpdate = 2363;      // every 2 hours: look for program updates
constexpr int kSlideFrame = 2364;  // only while a docked form slides: a frame each period
constexpr uint32_t kSlideFrameMs = 15;
}  // namespace shell_timers

struct WindowState;

int64_t MainWindowProc(const platform::WindowMessage& message);
// After a key-down: Page Up or Up held steps the open body area's slice up, then Page Down or Down
// held steps it down; nothing while the busy screen is up or no body area is open.
void StepSliceKeys(const WindowState& state);

// The minimum client size: 512 high; 910 wide until the document and the area-of-interest form's
// row of buttons exist, then 912 or that row's minimum width + 40, whichever is larger.
struct MinimumSize {
  int width;
  int height;
};
MinimumSize MinimumWindowSize(bool document_exists, int area_of_interest_row_width);
// Gives the main window the minimum size of the moment (only when it changed).
void UpdateMinimumWindowSize();
