/*
 * Fits a parametric spline through the path's points, lets VTK sample it evenly in the parameter,
 * and copies the samples out in line order. The input's length is measured first, because it sets
 * how many samples are asked for.
 */
#include "atlas/ResamplePolyline.h"

#include <vtkCardinalSpline.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkKochanekSpline.h>
#include <vtkParametricFunctionSource.h>
#include <vtkParametricSpline.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <glm/geometric.hpp>

namespace {

template <typename Spline>
void SetSplines(vtkParametricSpline* spline) {
  // Each axis gets a spline object of its own, since each must hold the coefficients of its own
  // coordinate.
  spline->SetXSpline(vtkSmartPointer<Spline>::New());
  spline->SetYSpline(vtkSmartPointer<Spline>::New());
  spline->SetZSpline(vtkSmartPointer<Spline>::New());
}

}  // namespace

std::vector<glm::dvec3> ResamplePolyline(const std::vector<glm::dvec3>& points) {
  std::vector<glm::dvec3> result;
  if (points.size() < 2) return result;
  // Sums the straight distances between input points, not the length of the curve fitted through
  // them.
  float length = 0;
  for (size_t i = 1; i < points.size(); ++i)
    length += static_cast<float>(glm::distance(points[i - 1], points[i]));
  auto vtk_points = vtkSmartPointer<vtkPoints>::New();
  for (const glm::dvec3& p : points) vtk_points->InsertNextPoint(p.x, p.y, p.z);
  auto spline = vtkSmartPointer<vtkParametricSpline>::New();
  spline->SetPoints(vtk_points);
  spline->ClosedOff();
  if (points.size() >= 3) {
    SetSplines<vtkKochanekSpline>(spline);
  } else {
    SetSplines<vtkCardinalSpline>(spline);
  }
  auto source = vtkSmartPointer<vtkParametricFunctionSource>::New();
  source->SetParametricFunction(spline);
  // The cast drops the fraction: a path 41 units long gives 20.5 and so a resolution of 20.
  source->SetUResolution(static_cast<int>(length * 0.5f));
  source->Update();
  vtkPolyData* output = source->GetOutput();
  vtkCellArray* lines = output->GetLines();
  // NewIterator hands over a reference the caller owns; TakeSmartPointer adopts it without adding
  // another, so the iterator is freed at the end.
  auto iterator = vtk::TakeSmartPointer(lines->NewIterator());
  for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell()) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    iterator->GetCurrentCell(size, ids);
    for (vtkIdType i = 0; i < size; ++i) {
      double p[3];
      output->GetPoint(ids[i], p);
      result.emplace_back(p[0], p[1], p[2]);
    }
  }
  return result;
}
