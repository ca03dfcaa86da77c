#include "atlasviews/SceneViewLayout.h"

#include <algorithm>

namespace {
// The part of `rect` left of `right_limit` and above `bottom_limit`.
ViewRect Clipped(const ViewRect& rect, int32_t right_limit, int32_t bottom_limit) {
  ViewRect clipped = rect;
  clipped.width = std::max(0, std::min(rect.Right(), right_limit) - rect.left);
  clipped.height = std::max(0, std::min(rect.Bottom(), bottom_limit) - rect.top);
  return clipped;
}

// How large the slice shows when fitted into the rectangle.
double FittedScale(const ViewRect& rect, double slice_width, double slice_height) {
  if (rect.Empty() || slice_width <= 0 || slice_height <= 0) return 0;
  return std::min(rect.width / slice_width, rect.height / slice_height);
}
}  // namespace

SceneViewRects LayOutSceneViews(int32_t window_width, int32_t window_height, const ViewRect& room,
                                ShownViews shown, double slice_width, double slice_height) {
  SceneViewRects rects;
  if (!shown.slice) {
    if (shown.model3D) rects.model3D = {0, 0, window_width, window_height};
    return rects;
  }
  if (!shown.model3D) {
    rects.slice = room;
    return rects;
  }
  // The window's lower-right quarter, moved left as far as a form docked at the right takes, but
  // not past the room's middle: there it narrows instead. Moved further, it left the slice a
  // strip too narrow or a band too low to show it larger than a thumbnail.
  const int32_t width = window_width - window_width / 2;
  const int32_t left = std::max(
      room.left,
      std::min(window_width / 2, std::max(room.Right() - width, room.left + room.width / 2)));
  rects.model3D = {left, window_height / 2, std::min(width, room.Right() - left),
                   window_height - window_height / 2};
  const ViewRect column = Clipped(room, rects.model3D.left, room.Bottom());
  const ViewRect band = Clipped(room, room.Right(), rects.model3D.top);
  rects.slice = FittedScale(band, slice_width, slice_height) > FittedScale(column, slice_width, slice_height)
                    ? band
                    : column;
  return rects;
}
