// viewer/shell/MainLoop.h
// The message loop: while Running, each turn ends the run on Shift+Escape (with the main window in
// front), waits for one message, takes up to 25 more that are already waiting, dispatching each to
// the window procedure, and draws one frame. A press of Escape with Shift held ends the run as soon
// as its message is dispatched, so that a press and release that both arrive during one slow frame
// are not missed; so does such a press that the busy screen's pump lets through during a load, as
// soon as the load returns. Main thread only.
#pragma once

namespace platform {
struct WindowMessage;
}
struct WindowState;

void RunMainLoop();
// True for the key-down message of Escape while the key-state table (already updated for that
// message by the window procedure) has Shift held.
bool IsShiftEscapePress(const platform::WindowMessage& message, const WindowState& state);
// Hands one message to the window procedure and notes whether it was a Shift+Escape press. The
// main loop and the busy screen's pump both dispatch through it.
void DispatchNotingShiftEscape(const platform::WindowMessage& message);
// True when a Shift+Escape press was dispatched since the last call, which forgets it.
bool TakeShiftEscapePress();
// True once the run is asked to end (the window closed, a termination signal, Shift+Escape) and
// the loop has not yet ended it: a long load stops early for it. Forgets nothing.
bool RunIsEnding();
