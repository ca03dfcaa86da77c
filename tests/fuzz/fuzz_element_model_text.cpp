// Fuzz target: one element record's model text (VTK legacy polygon data, ASCII or binary) read
// and made into a render object as the element file's loader does. A text is refused with a
// reason or gives a mesh whose every cell point exists and whose coordinates are finite; the
// mesh then goes through the same stripping, normals, locators and closedness test.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/ComplexObject.h"
#include "atlas/LegacyPolyDataReader.h"

namespace {

bool CellsWithin(vtkCellArray* cells, vtkIdType points) {
  auto ids = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType cell = 0; cell < cells->GetNumberOfCells(); ++cell) {
    cells->GetCellAtId(cell, ids);
    for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i)
      if (ids->GetId(i) < 0 || ids->GetId(i) >= points) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  std::string reason;
  if (!ReadLegacyPolyData(reinterpret_cast<const char*>(data), size, mesh, reason)) {
    if (reason.empty() || mesh->GetNumberOfPoints() != 0) __builtin_trap();
    return 0;
  }
  const vtkIdType points = mesh->GetNumberOfPoints();
  for (vtkIdType p = 0; p < points; ++p) {
    double xyz[3];
    mesh->GetPoint(p, xyz);
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) __builtin_trap();
  }
  for (vtkCellArray* cells : {mesh->GetVerts(), mesh->GetLines(), mesh->GetPolys(), mesh->GetStrips()})
    if (!CellsWithin(cells, points)) __builtin_trap();
  ComplexObject model;
  model.SetPolyData(mesh, false);  // the data library alone queues no upload
  return 0;
}
