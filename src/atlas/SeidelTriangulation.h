// atlas/SeidelTriangulation.h
// Seidel's trapezoidation of a simple polygon into monotone polygons and their triangles, with the
// segments inserted in contour order (no random permutation, so an outline always gives the same
// triangles). Any thread: each thread keeps one set of tables, reused from call to call.
#pragma once

#include <vector>

#include "atlas/OutlinePrimitive.h"

// True when two edges of the closed outline cross, the closing edge (last point to first)
// included; edges that share an endpoint are not compared. Single precision.
bool OutlineCrossesItself(const std::vector<Point2f>& points);

// Empty when the outline crosses itself or the trapezoidation cannot finish it (a vertex that
// would need more than four chain positions, a structure the traversal cannot walk); otherwise one
// triangles primitive (mode 4), without vertices when no start trapezoid was found. Clockwise
// outlines are taken in reverse order.
std::vector<OutlinePrimitive> SeidelTriangulate(std::vector<Point2f> points);
