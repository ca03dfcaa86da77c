/*
 * Caps the window's client size by the screen's usable area in two steps. StartPlaceOnScreen does
 * it before the window exists, with a frame of zero; KeepFramedWindowOnScreen repeats it once the
 * frame's edges can be read, and resizes and moves the window only if the size has to change. Both
 * share FitOnScreen for the arithmetic.
 */
#include "viewer/shell/WindowFit.h"

#include <algorithm>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "viewer/shell/MainWindowProc.h"

namespace {
// The document's minimum without the area-of-interest row, which it meets a moment after the start.
MinimumSize StartMinimum() { return MinimumWindowSize(true, 0); }
}  // namespace

StartPlace FitOnScreen(int width, int height, const platform::ScreenArea& usable, int frame_width, int frame_height,
                       int minimum_width, int minimum_height) {
  if (usable.width <= 0 || usable.height <= 0) return {0, 0, width, height};
  // The minimum wins over the screen: 1280 usable less a frame of 10 caps the width at 1270, but
  // with a minimum of 1300 the cap is 1300 and the window may reach past the edge.
  const int widest = std::max(usable.width - frame_width, minimum_width);
  const int highest = std::max(usable.height - frame_height, minimum_height);
  return {usable.left, usable.top, std::min(width, widest), std::min(height, highest)};
}

StartPlace StartPlaceOnScreen(int width, int height) {
  platform::ScreenArea usable;
  if (!platform::UsableScreenArea(&usable)) return {0, 0, width, height};
  const MinimumSize minimum = StartMinimum();
  const StartPlace place = FitOnScreen(width, height, usable, 0, 0, minimum.width, minimum.height);
  if (place.width != width || place.height != height)
    Log(FormatString("Window Fitted To The Screen (Width=%d, Height=%d, Usable=%dx%d)", place.width, place.height,
                     usable.width, usable.height));
  return place;
}

bool KeepFramedWindowOnScreen(platform::GLWindow& window) {
  platform::ScreenArea usable;
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!platform::UsableScreenArea(&usable) || !window.FrameEdges(&left, &top, &right, &bottom)) return false;
  // Edges that add up to 0 mean there is no frame to allow for, so the earlier fit stands.
  if (left + top + right + bottom == 0) return false;
  int width = 0, height = 0;
  window.ClientSize(&width, &height);
  const MinimumSize minimum = StartMinimum();
  const StartPlace place =
      FitOnScreen(width, height, usable, left + right, top + bottom, minimum.width, minimum.height);
  if (place.width == width && place.height == height) return false;
  window.SetClientSize(place.width, place.height);
  // Shifted by the frame's left and top edges: a usable corner at (0, 0) with edges 4 and 28 gives
  // (4, 28).
  window.MoveTo(place.left + left, place.top + top);
  Log(FormatString("Window Fitted To The Screen (Width=%d, Height=%d, Usable=%dx%d)", place.width, place.height,
                   usable.width, usable.height));
  return true;
}
