// Reads another program's window from the X server: its size and its pixels.
#pragma once

#include <cstdint>
#include <vector>

struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row from the top; empty when it cannot be read
};

WindowPixels ReadWindowPixels(unsigned long window);
