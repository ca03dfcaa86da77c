/*
 * Capturing does nothing; the counter is handed out by reference, so callers can change it.
 */
#include "viewer/shell/standins/CaptureScreenshot.h"

void CaptureScreenshot(const char* folder) {}

int32_t& ScreenshotCount() {
  static int32_t count = 0;
  return count;
}
