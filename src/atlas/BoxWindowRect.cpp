/*
 * Takes the extent of the box's projected corners in normalised device coordinates and maps it
 * through the viewport to whole pixels, clamped to the view. A corner whose w is not positive ends
 * the work early with the whole viewport.
 */
#include "atlas/BoxWindowRect.h"

#include <algorithm>
#include <cmath>

bool BoxWindowRect(const glm::dvec3& box_min, const glm::dvec3& box_max, const glm::dmat4& to_clip,
                   const glm::ivec4& viewport, WindowRect& rect) {
  const WindowRect whole{viewport.x, viewport.y, viewport.z, viewport.w};
  // Normalised device coordinates of the corners' extent.
  double low_x = 1e300, low_y = 1e300, high_x = -1e300, high_y = -1e300;
  // Each bit of the index picks max or min on one axis: corner 5 takes max x, min y and max z.
  for (int corner = 0; corner < 8; ++corner) {
    const glm::dvec4 at((corner & 1) ? box_max.x : box_min.x, (corner & 2) ? box_max.y : box_min.y,
                        (corner & 4) ? box_max.z : box_min.z, 1);
    const glm::dvec4 clip = to_clip * at;
    // Written as a negation so that a NaN w also ends here; the divisions below need w above zero.
    if (!(clip.w > 0)) {
      rect = whole;
      return whole.width > 0 && whole.height > 0;
    }
    low_x = std::min(low_x, clip.x / clip.w);
    high_x = std::max(high_x, clip.x / clip.w);
    low_y = std::min(low_y, clip.y / clip.w);
    high_y = std::max(high_y, clip.y / clip.w);
  }
  const auto to_window_x = [&](double ndc) { return viewport.x + (ndc + 1) / 2 * viewport.z; };
  const auto to_window_y = [&](double ndc) { return viewport.y + (ndc + 1) / 2 * viewport.w; };
  // With a viewport from 0 and 800 wide, a low x of -0.5 maps to 200, so the left edge becomes
  // 199.
  const double left = std::max<double>(std::floor(to_window_x(low_x)) - 1, viewport.x);
  const double right =
      std::min<double>(std::ceil(to_window_x(high_x)) + 1, viewport.x + viewport.z);
  const double bottom = std::max<double>(std::floor(to_window_y(low_y)) - 1, viewport.y);
  const double top = std::min<double>(std::ceil(to_window_y(high_y)) + 1, viewport.y + viewport.w);
  // For a box well past the right side the clamped edges cross, for example left 899 against right
  // 800.
  if (!(right > left) || !(top > bottom)) return false;
  rect = {static_cast<int32_t>(left), static_cast<int32_t>(bottom),
          static_cast<int32_t>(right - left), static_cast<int32_t>(top - bottom)};
  return true;
}
