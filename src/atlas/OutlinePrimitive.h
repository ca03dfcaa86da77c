// atlas/OutlinePrimitive.h
// One piece of a filled outline (a GL primitive mode and its 2D vertices) and the conversions of
// stored triangles to primitives and of primitives to VTK polygon data. No shared state.
#pragma once

#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <vector>

class vtkPolyData;

struct Point2f {
  float x = 0;
  float y = 0;
};
using Triangle2f = std::array<Point2f, 3>;

struct OutlinePrimitive {
  int32_t mode = 4;  // 4 triangles, 5 strip, 6 fan
  std::vector<Point2f> vertices;
};

// Mode 4 with the triangles' corners in order.
OutlinePrimitive TrianglesToPrimitive(const std::vector<Triangle2f>& triangles);
// The primitive count its mode and vertex count give (0 for an unknown mode).
int32_t PrimitiveSize(const OutlinePrimitive& primitive);
// A vertex exactly at (0, 0) or with an infinite coordinate.
bool HasInvalidPoint(const OutlinePrimitive& primitive);
// Triangles with z = 0: mode 4 by triples (an incomplete last one left out), 5 as a strip, 6 as a
// fan.
vtkSmartPointer<vtkPolyData> TrianglesToPolyData(const OutlinePrimitive& primitive);
// None for an empty list; else every primitive's triangles, appended and passed through a
// triangle filter.
vtkSmartPointer<vtkPolyData> PrimitivesToPolyData(const std::vector<OutlinePrimitive>& primitives);
