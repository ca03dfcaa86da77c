// atlasviews/BodyAreaSliceViews.h
// The slice views of a body area: the main 2D view with its orientation labels and the axial slice
// (scan, outlines, models cut to the slab, attachments, crosshairs), and the key views' cut passes.
// They read the area and the scene (its settings, volume set, segments and shared view values),
// and keep their pictures in the scene's views. GL thread.
#pragma once

#include <cstdint>

#include "atlas/BodyArea.h"

class PassLayer;
class Scene;

// The main 2D view in the window: labels and the axial slice; nothing without settings.
void DrawBodyArea(Scene& scene, BodyArea& area);
void DrawAxialView(Scene& scene, BodyArea& area);
void DrawOrientationLabels(BodyArea& area, const CurrentDrawSettings& settings, int32_t slice);
// One axial slice in slice coordinates centred on the origin (the key views reuse it). The
// models cut to the slice go through a layer drawn again only when something they are drawn
// from changed (over the changed structures alone when only their looks did), except while the
// scan's attachments draw, which test against the models' depth. Leaves the GL state as it found
// it: the area-of-interest thumbnails draw it among the forms.
void DrawAxialSlice(Scene& scene, BodyArea& area, int32_t slice_number);
// The axial key view's pass of the structure models, as the axial slice draws them: each cut to
// the slab of slice `slice_number`, through the view's layer. A structure with a model is drawn by
// it alone (its outlines keep no points), so without this pass the view showed no ticked
// structure. Nothing without settings.
void DrawAxialCutModels(const Scene& scene, BodyArea& area, int32_t slice_number, PassLayer& layer);
// The sagittal (cut at x = position) or coronal (y = position) key view's pass of the structure
// models: each cut to a slab one axial slab thick about the cut, drawn in the view's plane
// (across: y, or x; up: the depth), through the view's layer, which draws the pass again only
// when something it is drawn from changed, at `opacity` (0 to 1) so that the scan shows through.
// Nothing without settings. The models are placed by the placement and cut about the scan's
// position.
void DrawCutModels(const Scene& scene, BodyArea& area, bool sagittal, double position,
                   float opacity, PassLayer& layer);
