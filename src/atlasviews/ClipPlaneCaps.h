// atlasviews/ClipPlaneCaps.h
// Draws a closed object cut by a clip-plane record, with the cut closed by a cap: the stencil
// counts front faces up and back faces down on the clipped object, so the stencil differs from
// its clear value 127 exactly where the plane cuts into the object, and the cap square (each
// corner coloured with its own unit-box coordinates) is drawn there; then the clipped object
// itself. `drawClosed` draws the object in the unit box's space under the current model-view;
// it is called twice and must not change the matrix or the stencil state. The stencil buffer must
// hold 127 where nothing has been counted (SetCapQuad makes 127 the clear value).
// Restores every attribute group and matrix it pushes. GL thread only.
#pragma once

#include <functional>

#include "atlasviews/ClipPlaneRecord.h"

// Nothing for a disabled record. A record without a GL plane runs the stencil passes without
// loading a plane.
void DrawClipPlaneCaps(ClipPlaneRecord& record, const std::function<void()>& drawClosed);

// What the 3D view and the preview call around their drawing: DrawClipPlaneCaps for each of the
// six records in order. False when no record is enabled (the caller then draws the object plainly).
bool DrawCappedByClipPlanes(ClipPlaneRecordSet& records, const std::function<void()>& drawClosed);
