// atlas/TriangulateOutline.h
// The fill of an outline that has no stored triangles: near-duplicate points dropped, then
// Seidel's trapezoidation, and the program's crossing-outline fill (AtlasServices) when the outline
// crosses itself. Runs on the GUI thread when drawing while tessellating, on any thread otherwise.
#pragma once

#include <vector>

#include "atlas/OutlinePrimitive.h"

// Drops every point closer than the single-precision epsilon to an earlier kept point.
std::vector<Point2f> RemoveNearDuplicates(const std::vector<Point2f>& points);

// Empty for fewer than 4 distinct points (a triangle is never filled: its closing point repeats
// the first and is dropped).
std::vector<OutlinePrimitive> TriangulateOutline(std::vector<Point2f> points,
                                                 bool draw_while_tessellating);
