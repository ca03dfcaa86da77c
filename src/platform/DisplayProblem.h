// platform/DisplayProblem.h
// Why the program window could not be made, in the words of the display it was made on: the
// window system's own message ("GLX is not supported") blames OpenGL when no display is there and
// names no display when it is. Asks the X server again, on a connection of its own, which of these
// holds, in this order: DISPLAY names no display; no X server answers at it; its screen has no
// visual of colour deep enough for OpenGL (an 8-bit screen); the server offers no GLX; it has no
// OpenGL visual of the asked colour bits with depth and stencil buffers. Main thread.
#pragma once

#include <string>

namespace platform {

// One sentence without its full stop, naming the display: "no X server answers at display
// \":5\"". When none of the causes above holds, the window system's reason (may be "") with the
// display's name.
std::string DisplayProblem(int color_bits, const std::string& window_system_reason);

}  // namespace platform
