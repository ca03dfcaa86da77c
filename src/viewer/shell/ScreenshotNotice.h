// viewer/shell/ScreenshotNotice.h
// The notice in the window's lower-left corner: "(c) <owner>" in grey, and for one second after
// each screenshot "(c) <owner> (Screenshot Captured)" fading out:
//   t = seconds since the screenshot count was seen to change
//   t <= 1: alpha = int(255 x sqrt(0.5 x sqrt(1 - t) + 0.5))   (255 at t = 0, 180 at t = 1)
//   later:  alpha 128, plain notice
// The owner name is a build setting (VEXA_OWNER_NAME). Owned by the document; GUI thread.
#pragma once

#include <cstdint>
#include <string>

class ScreenshotNotice {
 public:
  struct Look {
    std::string text;  // Windows-1252 (the sign is byte 169)
    uint8_t alpha = 128;
  };

  // What to draw now, given the screenshots taken so far and the monotonic clock.
  Look Current(int32_t screenshot_count, int64_t now_ms);

  static std::string Text();             // the plain notice
  static uint8_t FadeAlpha(double seconds);  // the formula above, for 0 <= seconds <= 1

 private:
  int32_t seen_count_ = 0;
  bool changed_once_ = false;
  int64_t changed_at_ms_ = 0;
};
