// atlasviews/SceneViewLayout.h
// Where the scene's two main views lie in the window, so that neither covers the other:
//   2D and 3D shown  -> the 3D view takes the window's lower-right quarter, moved left of a form
//                       docked at the right (which the room leaves out) but never past the room's
//                       middle: there it narrows; the slice is fitted into the part of the room
//                       the 3D view leaves: the column left of it or the band above it, whichever
//                       shows it larger
//   2D only          -> the slice is fitted into the whole room; no 3D view
//   3D only          -> the 3D view takes the whole window
// Window pixels from the top left. Pure arithmetic; any thread.
#pragma once

#include <cstdint>

struct ViewRect {
  int32_t left = 0, top = 0, width = 0, height = 0;

  int32_t Right() const { return left + width; }
  int32_t Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const ViewRect& other) const {
    return left == other.left && top == other.top && width == other.width && height == other.height;
  }
  bool operator!=(const ViewRect& other) const { return !(*this == other); }
};

// Which of the main views the scene draws in the window.
struct ShownViews {
  bool slice = false;    // the 2D view
  bool model3D = false;  // the 3D view (not while a form of its own shows it)

  bool operator==(const ShownViews& other) const {
    return slice == other.slice && model3D == other.model3D;
  }
  bool operator!=(const ShownViews& other) const { return !(*this == other); }
};

struct SceneViewRects {
  ViewRect slice;    // where the slice is fitted; empty when the 2D view is not shown
  ViewRect model3D;  // where the 3D view draws; empty when it is not shown
};

// `room`: the part of the window the docked forms leave to the slice. `slice_width` and
// `slice_height`: the slice's extent, whose shape decides between the column and the band.
SceneViewRects LayOutSceneViews(int32_t window_width, int32_t window_height, const ViewRect& room,
                                ShownViews shown, double slice_width, double slice_height);
