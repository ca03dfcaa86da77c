#include "window_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

WindowPixels ReadWindowPixels(unsigned long window) {
  WindowPixels pixels;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return pixels;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) != 0) {
    if (XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
      pixels.width = attributes.width;
      pixels.height = attributes.height;
      for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
          pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return pixels;
}
