// viewer/shell/MainLoop.h
// The message loop: while Running, each turn ends the run on Shift+Escape (with the main window in
// front), waits for one message, takes up to 25 more that are already waiting, dispatching each to
// the window procedure, and draws one frame. A press of Escape with Shift held ends the run as soon
// as its message is dispatched, so that a press and release that both arrive during one slow frame
// are not missed. Main thread only.
#pragma once

namespace platform {
struct WindowMessage;
}
struct WindowState;

void RunMainLoop();
// True for the key-down message of Escape while the key-state table (already updated for that
// message by the window procedure) has Shift held.
bool IsShiftEscapePress(const platform::WindowMessage& message, const WindowState& state);
