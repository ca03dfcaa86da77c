// platform/LostWindow.h
// The program window destroyed from outside (a crashed window manager, a logout, `xdotool
// windowclose`): every later X request on it fails, and Xlib's default error handler would end
// the process at the first, before the program stops its services and removes its files. Once
// watched, an X error about the window is taken as a close request instead (one SDL_QUIT, which
// the message loop turns into the ordinary close), and the errors of the shutdown's own requests
// on the lost window are dropped; errors about anything else go on to the handler there was.
// Nothing may be drawn into the lost window: the GL driver takes the window's size from a request
// that then fails, and draws and copies out of bounds.
// The X connection broken (the server gone, `xkill`): Xlib ends the process after its handler
// whatever that does, so the ending the owner names runs inside it, and the process ends there.
// Main thread (the X error handler runs on the thread whose request failed).
#pragma once

struct SDL_Window;

namespace platform {

// Watches the one program window; the last call wins.
void CloseWhenWindowLost(SDL_Window* window);

// True once the watched window is gone. While no error has said so, asks the X server (one round
// trip), so that a frame is not begun in a window destroyed since the events were last read.
bool WatchedWindowLost();

// Runs on whichever thread met the broken connection, with X unusable: it may make no X or GL
// call. Its result is the process's exit status.
using DisplayLostEnding = int (*)();
// From now on a broken X connection runs `ending` once and ends the process with its result,
// without running static destructors (threads of the program may still run).
void EndWhenDisplayLost(DisplayLostEnding ending);

}  // namespace platform
