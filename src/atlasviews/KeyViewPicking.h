// atlasviews/KeyViewPicking.h
// The body area's answers to the pointer in the key views. The axial key view hands its events to
// the axial view's own handlers; the sagittal and coronal views have their own, which look for the
// structure under the pointer in the view's cross-section (the cut is refreshed on the way):
//   move   hover: the structure found is highlighted, else the slice at the pointer's depth
//          runs its hover test (the depth stays)
//   left   the cursor moves to the point; with Ctrl, Shift, Alt or Caps Lock held, the found
//          structure's outlines take the held-key click, or (nothing found) the depth moves to
//          the slice at the point and its click test runs; then the point-pick callback
//   right  the cursor moves to the point; the found structure's menu, else the depth moves to
//          the slice at the point and its context-click test runs
//   wheel  steps the view's position (sagittal x, coronal y) by one unit
// Events of the moves and clicks are in body-area coordinates (the key views convert them).
// Highlights, clicks and the menu go through the scene's actions.
// GUI thread.
#pragma once

#include <cstdint>

#include "atlas/KeyViewInput.h"

class BodyArea;
class Scene;
struct MouseEventArgs;

// Installs the handlers of all three orientations into KeyViewInputOf (drawing stays the key
// views' own); they act for `scene`, which must outlive them (ClearKeyViewHandlers).
void InstallKeyViewHandlers(Scene& scene);
// Empties the slots that hold handlers installed for `scene`; others stay.
void ClearKeyViewHandlers(const Scene& scene);

// The index of the slice record of the slice at view depth `depth` (the record count when the
// area has none); with `move_depth` the current depth moves to the centre of that slice (of the
// middle slice when there is no record).
int32_t SliceIndexAtDepth(BodyArea& area, double depth, bool move_depth);

// The sagittal (or coronal) view's handlers.
void OnCutMouseMove(Scene& scene, BodyArea& area, KeyOrientation orientation,
                    MouseEventArgs& event);
void OnCutLeftClick(Scene& scene, BodyArea& area, KeyOrientation orientation,
                    MouseEventArgs& event);
void OnCutRightClick(Scene& scene, BodyArea& area, KeyOrientation orientation,
                     MouseEventArgs& event);
void OnCutWheel(Scene& scene, BodyArea& area, KeyOrientation orientation, MouseEventArgs& event);
