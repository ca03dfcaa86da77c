/*
 * Watches the screenshot count passed in at each draw and restarts the one-second fade when it
 * differs from the last one seen; no timer runs here.
 */
#include "viewer/shell/ScreenshotNotice.h"

#include <cmath>

namespace {
constexpr char kCopyrightSign = static_cast<char>(169);
}

std::string ScreenshotNotice::Text() { return std::string(1, kCopyrightSign) + " " + VEXA_OWNER_NAME; }

uint8_t ScreenshotNotice::FadeAlpha(double seconds) {
  return static_cast<uint8_t>(255.0 * std::sqrt(0.5 * std::sqrt(1.0 - seconds) + 0.5));
}

ScreenshotNotice::Look ScreenshotNotice::Current(int32_t screenshot_count, int64_t now_ms) {
  if (screenshot_count != seen_count_) {
    seen_count_ = screenshot_count;
    changed_once_ = true;
    changed_at_ms_ = now_ms;
  }
  const double seconds = static_cast<double>(now_ms - changed_at_ms_) / 1000.0;
  // The flag keeps clock values from 0 to 1000 ms from passing as a fade before a first change, as
  // changed_at_ms_ starts at 0.
  if (changed_once_ && seconds <= 1.0) return {Text() + " (Screenshot Captured)", FadeAlpha(seconds)};
  return {Text(), 128};
}
