// atlasviews/SliceRecordDrawing.h
// A slice record's draw: the area being drawn, the drawn element, its outlines layer by layer with
// the 2D opacities, and the freehand strokes on top. GL thread.
#pragma once

#include "atlas/SliceRecord.h"

class Scene;

// Draws the slice ("Solid Unlighted" current): the reference outlines while aligning, then every
// layer group from layer 0 up; nothing without the scene's view settings. The strokes and drawn
// areas join here with the drawing tools.
void DrawSliceRecord(const Scene& scene, const SliceRecord& record);
