// atlasviews/SliceRecordPicking.h
// A slice record's answers to the axial view's pointer: hover, click, right click and the drawing
// tools (freehand strokes, the eraser and the outline of an area of interest). GUI thread.
#pragma once

#include "atlas/SliceRecord.h"

class Scene;
struct MouseEventArgs;

// The scene gives the view settings: the 2D zoom and the drawing tools.
// The axial view's tests at the event's point (slice coordinates, z the current depth), layer
// by layer from the top: models crossing the slice at the point first, then the layer's
// outlines; the first hit wins. Hover highlights it (clearing every highlight when nothing is
// hit); a left click runs the held-key actions; a right click opens the structure menu.
// The drawing tools come first (OnSliceDrawingEvent); hover only closes a freehand stroke.
// Highlights name their structure, and clicks act, through the scene's actions.
void OnSliceHover(const Scene& scene, SliceRecord& record, MouseEventArgs& event);
void OnSliceLeftClick(const Scene& scene, SliceRecord& record, MouseEventArgs& event);
void OnSliceRightClick(const Scene& scene, const SliceRecord& record, MouseEventArgs& event);
// The drawing tools on a left drag, its release or a click (no Shift, Ctrl or Alt unless said):
//   area-of-interest tool, area strokes present: button held -> point added to the area stroke;
//                                                button changed -> the drawn element is made
//   freehand tool or eraser: neither held nor changed -> the stroke ends (the next is new);
//                            eraser or Shift held -> erased around the point; else point added
//   neither tool: the click test.
void OnSliceDrawingEvent(const Scene& scene, SliceRecord& record, MouseEventArgs& event);
