// tests/support/ClosedBoxMesh.h
// A closed box of six quads wound outwards, as VTK polygon data: the smallest closed mesh to cut,
// cap or draw.
#pragma once

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <glm/vec3.hpp>

inline vtkSmartPointer<vtkPolyData> ClosedBoxMesh(const glm::dvec3& low, const glm::dvec3& high) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 8; ++i)
    points->InsertNextPoint(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
  const vtkIdType faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& face : faces) polys->InsertNextCell(4, face);
  auto box = vtkSmartPointer<vtkPolyData>::New();
  box->SetPoints(points);
  box->SetPolys(polys);
  return box;
}
