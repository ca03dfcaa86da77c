/*
 * Chooses the restart value from the point count first, then walks the strips once, appending each
 * strip's ids and that value.
 */
#include "atlas/StripIndices.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkSmartPointer.h>

uint32_t RestartIndexFor(vtkIdType point_count) {
  // With 65535 points the highest id is 65534, so 65535 is still free as a marker.
  return point_count > static_cast<vtkIdType>(kStripRestartIndex) ? kWideStripRestartIndex
                                                                  : kStripRestartIndex;
}

StripIndexList BuildStripIndices(vtkCellArray* strips, vtkIdType point_count) {
  StripIndexList list;
  list.restart = RestartIndexFor(point_count);
  if (strips == nullptr) return list;
  list.indices.reserve(16384);
  // NewIterator hands over a reference, which the smart pointer adopts and releases.
  auto iterator = vtk::TakeSmartPointer(strips->NewIterator());
  for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell()) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    iterator->GetCurrentCell(size, ids);
    if (size <= 2) continue;
    // Ids are 64-bit in VTK; a valid id of this mesh fits the 32-bit index type.
    for (vtkIdType i = 0; i < size; ++i) list.indices.push_back(static_cast<uint32_t>(ids[i]));
    list.indices.push_back(list.restart);
  }
  // Strips of 4 and 3 points give 9 entries and a count of 8. An empty list keeps 0 instead of
  // becoming -1.
  if (!list.indices.empty()) list.count = static_cast<int32_t>(list.indices.size()) - 1;
  return list;
}
