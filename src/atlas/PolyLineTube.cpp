/*
 * Lays the points into a single line cell, sweeps a VTK tube filter along it and passes the
 * finished mesh to the base class. The whole pipeline lives only for the length of the
 * constructor.
 */
#include "atlas/PolyLineTube.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTubeFilter.h>

PolyLineTube::PolyLineTube(const std::vector<glm::dvec3>& points, float radius, const Rgba& color) {
  Color = color;
  auto vtk_points = vtkSmartPointer<vtkPoints>::New();
  auto line = vtkSmartPointer<vtkCellArray>::New();
  // The cell is opened with its final point count, so exactly that many InsertCellPoint calls must
  // follow.
  line->InsertNextCell(static_cast<vtkIdType>(points.size()));
  for (const glm::dvec3& p : points)
    line->InsertCellPoint(vtk_points->InsertNextPoint(p.x, p.y, p.z));
  auto polyline = vtkSmartPointer<vtkPolyData>::New();
  polyline->SetPoints(vtk_points);
  polyline->SetLines(line);
  auto tube = vtkSmartPointer<vtkTubeFilter>::New();
  tube->SetInputData(polyline);
  tube->SetNumberOfSides(6);
  tube->CappingOn();
  tube->SetRadius(radius);
  tube->SidesShareVerticesOn();
  tube->SetVaryRadiusToVaryRadiusOff();
  tube->SetGenerateTCoordsToOff();
  tube->Update();
  SetPolyData(tube->GetOutput(), false);
}
