#include "platform/DisplayProblem.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Whether the screen has a visual deep enough for OpenGL to draw in: true or direct colour of 15
// bits or more (an 8-bit screen has only colour maps, and its server offers no GLX on it).
bool HasDeepVisual(Display* display) {
  XVisualInfo found{};
  for (const int depth : {32, 24, 16, 15})
    for (const int visual_class : {TrueColor, DirectColor})
      if (XMatchVisualInfo(display, DefaultScreen(display), depth, visual_class, &found) != 0) return true;
  return false;
}

// Whether the screen has a double-buffered window visual with the colour bits the window asks for
// (8 a channel and alpha for 32, a third of them each below), a 24-bit depth and a stencil buffer.
bool HasWindowVisual(Display* display, int color_bits) {
  const int channel = color_bits >= 32 ? 8 : color_bits / 3;
  const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                            GLX_RED_SIZE, channel, GLX_GREEN_SIZE, channel, GLX_BLUE_SIZE, channel,
                            GLX_ALPHA_SIZE, color_bits >= 32 ? 8 : 0, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8,
                            GLX_DOUBLEBUFFER, True, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (configs != nullptr) XFree(configs);
  return count > 0;
}
}  // namespace

std::string DisplayProblem(int color_bits, const std::string& window_system_reason) {
  const char* named = std::getenv("DISPLAY");
  if (named == nullptr || *named == '\0') return "no display is named (DISPLAY is not set)";
  const std::string display_name = std::string("display \"") + named + "\"";
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(named));
  if (!display) return "no X server answers at " + display_name;
  const std::string screen_depth =
      "(its screen is " + std::to_string(DefaultDepth(display.get(), DefaultScreen(display.get()))) + "-bit)";
  if (!HasDeepVisual(display.get()))
    return "the X server at " + display_name + " has no visual of colour deep enough for OpenGL " + screen_depth;
  int error_base = 0, event_base = 0;
  if (!glXQueryExtension(display.get(), &error_base, &event_base))
    return "the X server at " + display_name + " offers no OpenGL (its GLX extension is missing)";
  if (!HasWindowVisual(display.get(), color_bits))
    return "the X server at " + display_name + " has no OpenGL visual of " + std::to_string(color_bits) +
           "-bit colour with depth and stencil buffers " + screen_depth;
  if (window_system_reason.empty()) return "its OpenGL context could not be made on " + display_name;
  return "the window system says on " + display_name + ": " + window_system_reason;
}

}  // namespace platform
