// atlas/BoxWindowRect.h
// The part of the window a box can cover once projected: what a pass that clears or fills
// window-sized buffers for one object needs to touch. Pure geometry, any thread; the views' helper
// that reads the current GL matrices is atlasviews/CurrentBoxWindowRect.h.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// A window rectangle as glScissor takes it: from the lower left, in pixels.
struct WindowRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The rectangle covered by the box's eight corners under `to_clip` (model to clip coordinates),
// widened by a pixel on each side and kept inside `viewport` (x, y, width, height). A box that
// reaches behind the eye (a corner with w <= 0) may cover anything: the whole viewport. False,
// `rect` untouched, when the box lies wholly outside the view.
bool BoxWindowRect(const glm::dvec3& box_min, const glm::dvec3& box_max, const glm::dmat4& to_clip,
                   const glm::ivec4& viewport, WindowRect& rect);
