#include "window_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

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

bool SaveWindowPixels(const WindowPixels& pixels, const std::string& path) {
  if (pixels.rgb.empty()) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.rgb.size() * 3);
  for (const uint32_t pixel : pixels.rgb) {
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  return stbi_write_png(path.c_str(), pixels.width, pixels.height, 3, rgb.data(), pixels.width * 3) != 0;
}

int CountLitPixels(const WindowPixels& pixels, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1 && y < pixels.height; ++y)
    for (int x = x0; x < x1 && x < pixels.width; ++x) lit += pixels.rgb[static_cast<size_t>(y) * pixels.width + x] != 0;
  return lit;
}
