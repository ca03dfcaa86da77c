// atlasviews/DrawModeDrawing.h
// Draws a slice's strokes in the slice's own coordinates (the caller has set up the slice view's
// matrices): each piece as one line strip in its first point's width and colour, and, while the
// eraser is on (or Shift is held in freehand mode), each point as a marker and the eraser circle
// around the pointer. The slice views call it for the freehand and the area strokes.
// GUI thread (owns the GL context); nothing without view settings.
#pragma once

#include "atlas/CurrentDrawSettings.h"
#include "atlas/DrawMode.h"

// marker: the GUI's marker colour (its alpha is replaced: 128 for the points, 255 for the circle).
void DrawStrokes(const CurrentDrawSettings* settings, const DrawMode& mode, bool cursor,
                 const Point2f& pointer, const Rgba& marker);
