// Reads another program's window from the X server: its size and its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row from the top; empty when it cannot be read
};

WindowPixels ReadWindowPixels(unsigned long window);
// Writes the pixels as a PNG; false when there are none or the file cannot be written.
bool SaveWindowPixels(const WindowPixels& pixels, const std::string& path);
// How many pixels of the rectangle [x0, x1) x [y0, y1) are not black.
int CountLitPixels(const WindowPixels& pixels, int x0, int y0, int x1, int y1);
