// platform/LostWindow.h
// The program window destroyed from outside (a crashed window manager, a logout, `xdotool
// windowclose`): every later X request on it fails, and Xlib's default error handler would end
// the process at the first, before the program stops its services and removes its files. Once
// watched, an X error about the window is taken as a close request instead (one SDL_QUIT, which
// the message loop turns into the ordinary close), and the errors of the shutdown's own requests
// on the lost window are dropped; errors about anything else go on to the handler there was.
// Main thread (the X error handler runs on the thread whose request failed).
#pragma once

struct SDL_Window;

namespace platform {

// Watches the one program window; the last call wins.
void CloseWhenWindowLost(SDL_Window* window);

}  // namespace platform
