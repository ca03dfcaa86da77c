/*
 * Turns stored outline triangles into GL-style primitives, and primitives into flat VTK triangle
 * meshes. PrimitivesToPolyData builds one mesh per primitive through TrianglesToPolyData, appends
 * them when there are several, and passes the result through a triangle filter.
 */
#include "atlas/OutlinePrimitive.h"

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTriangleFilter.h>

#include <cmath>

OutlinePrimitive TrianglesToPrimitive(const std::vector<Triangle2f>& triangles) {
  OutlinePrimitive primitive;
  primitive.vertices.reserve(triangles.size() * 3);
  for (const Triangle2f& triangle : triangles)
    primitive.vertices.insert(primitive.vertices.end(), triangle.begin(), triangle.end());
  return primitive;
}

int32_t PrimitiveSize(const OutlinePrimitive& primitive) {
  const int32_t n = static_cast<int32_t>(primitive.vertices.size());
  switch (primitive.mode) {
    case 4: return n / 3;
    case 5: return n / 2 + 2;
    case 6: return n - 1;
    case 7: return n / 4;
    case 8: return n / 3 + 2;
    case 9: return n - 2;
    default: return 0;
  }
}

bool HasInvalidPoint(const OutlinePrimitive& primitive) {
  // Both coordinates have to be zero for the first test, so a point on one axis, such as (0, 5),
  // passes.
  for (const Point2f& p : primitive.vertices)
    if ((p.x == 0 && p.y == 0) || std::isinf(p.x) || std::isinf(p.y)) return true;
  return false;
}

vtkSmartPointer<vtkPolyData> TrianglesToPolyData(const OutlinePrimitive& primitive) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (const Point2f& p : primitive.vertices) points->InsertNextPoint(p.x, p.y, 0.0);
  auto triangles = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType n = static_cast<vtkIdType>(primitive.vertices.size());
  auto add = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
    const vtkIdType ids[3] = {a, b, c};
    triangles->InsertNextCell(3, ids);
  };
  if (primitive.mode == 4) {
    for (vtkIdType i = 0; i + 2 < n; i += 3) add(i, i + 1, i + 2);
  } else if (primitive.mode == 5) {
    // Every second triangle swaps its first two corners to keep one winding along the strip: five
    // vertices give (0, 1, 2), (2, 1, 3) and (2, 3, 4).
    for (vtkIdType i = 0; i + 2 < n; ++i) i % 2 == 0 ? add(i, i + 1, i + 2) : add(i + 1, i, i + 2);
  } else if (primitive.mode == 6) {
    // Vertex 0 is the hub: five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4); fewer than three
    // give none.
    for (vtkIdType i = 1; i + 1 < n; ++i) add(0, i, i + 1);
  }
  // For any other mode the mesh has the points but no polygons.
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(points);
  data->SetPolys(triangles);
  return data;
}

vtkSmartPointer<vtkPolyData> PrimitivesToPolyData(const std::vector<OutlinePrimitive>& primitives) {
  if (primitives.empty()) return nullptr;
  auto filter = vtkSmartPointer<vtkTriangleFilter>::New();
  if (primitives.size() == 1) {
    filter->SetInputData(TrianglesToPolyData(primitives.front()));
  } else {
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    for (const OutlinePrimitive& primitive : primitives)
      append->AddInputData(TrianglesToPolyData(primitive));
    append->Update();
    filter->SetInputConnection(append->GetOutputPort());
  }
  filter->Update();
  // The smart pointer takes its own reference, so the mesh outlives the filter, which is released
  // on return.
  vtkSmartPointer<vtkPolyData> result = filter->GetOutput();
  return result;
}
