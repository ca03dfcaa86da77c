// atlasviews/SceneViews.h
// What the scene's views share beyond the body area and the settings: the values the per-frame
// update sets for the passes (the area's extent, the render divisor), the ray caster's switch and
// the 3D view it draws in, the outline alpha, the clip-plane tool's records, and the pictures and
// spin time the views keep of the open area (dropped with the area). Owned by the Scene; GUI
// thread (the GL thread).
#pragma once

#include <cstdint>
#include <memory>

#include "atlasviews/BodyAreaPictures.h"
#include "atlasviews/ClipPlaneRecord.h"
#include "atlasviews/SceneRayCastView.h"

// The area's extent (W, H, D) the displacement and depth uniforms are given.
struct SliceExtent {
  float w = 1, h = 1, d = 1;
};

struct SceneViews {
  SliceExtent sliceExtent;       // set once a frame from the open area
  int32_t interactionLevel = 1;  // the render divisor: 2 while a mouse button is held in a view
  // While set, the 3D view draws the current scan volume by ray casting ("Volume" of the "Volume
  // Visualization" form).
  bool volumeRendering = false;
  SceneViewFrame rayCastFrame;  // the 3D view that is ray casting now; empty outside its call
  uint8_t outlineAlpha = 255;   // the alpha the outline drawing uses in place of each colour's own
  // The clip-plane tool's six records, index 0 to 5.
  ClipPlaneRecordSet clipPlanes;
  // The views' kept pictures of the open area, made by the first frame that draws them.
  std::shared_ptr<BodyAreaPictures> pictures;
  int64_t lastSpinMs = -1;  // the frame the 3D spin last turned at (monotonic ms); -1 before any

  // Forgets what the views kept of the open area: a new area starts with no pictures and no spin.
  void DropArea() {
    pictures.reset();
    lastSpinMs = -1;
  }
};
