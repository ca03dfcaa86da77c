#include "atlas/OpenSurfaceTest.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCleanPolyData.h>
#include <vtkFeatureEdges.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// For each point, the first point with the same coordinates (as the point merge of a zero
// tolerance finds them: 0 and -0 are the same place). An open-addressed table of point ids.
std::vector<vtkIdType> MergedIds(vtkPoints* points) {
  const auto count = static_cast<size_t>(points->GetNumberOfPoints());
  std::vector<double> xyz(count * 3);
  for (size_t id = 0; id < count; ++id) {
    points->GetPoint(static_cast<vtkIdType>(id), &xyz[id * 3]);
    for (int i = 0; i < 3; ++i) xyz[id * 3 + i] += 0.0;  // -0 becomes 0
  }
  size_t slots = 16;
  while (slots < count * 2) slots *= 2;
  std::vector<vtkIdType> table(slots, -1);
  std::vector<vtkIdType> merged(count);
  for (size_t id = 0; id < count; ++id) {
    const double* p = &xyz[id * 3];
    uint64_t bits[3];
    std::memcpy(bits, p, sizeof bits);
    uint64_t hash = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
    for (size_t slot = (hash ^ hash >> 29) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      const vtkIdType held = table[slot];
      if (held < 0) {
        table[slot] = static_cast<vtkIdType>(id);
        merged[id] = static_cast<vtkIdType>(id);
        break;
      }
      const double* q = &xyz[static_cast<size_t>(held) * 3];
      if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) {
        merged[id] = held;
        break;
      }
    }
  }
  return merged;
}

// The faces' edges after the merge, each as its two merged point ids, once per face using it.
// False when a polygon keeps more than three points: only triangles are counted here.
bool TriangleEdges(vtkCellArray* polygons, const std::vector<vtkIdType>& merged,
                   std::vector<std::pair<vtkIdType, vtkIdType>>& edges) {
  edges.reserve(static_cast<size_t>(polygons->GetNumberOfCells()) * 3);
  auto cells = vtkSmartPointer<vtkCellArrayIterator>::Take(polygons->NewIterator());
  vtkIdType kept[3];
  for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    cells->GetCurrentCell(size, ids);
    // Repeated points in a row collapse, and a closing repeat of the first: as the merge does.
    int count = 0;
    for (vtkIdType i = 0; i < size; ++i) {
      const vtkIdType id = merged[static_cast<size_t>(ids[i])];
      if (count > 0 && kept[count - 1] == id) continue;
      if (count == 3) return false;
      kept[count++] = id;
    }
    if (count == 3 && kept[0] == kept[2]) --count;
    if (count < 3) continue;  // a line or a point now: no face
    for (int i = 0; i < 3; ++i)
      edges.emplace_back(std::min(kept[i], kept[(i + 1) % 3]), std::max(kept[i], kept[(i + 1) % 3]));
  }
  return true;
}

// Whether some edge is used by other than two faces. The edges are grouped by their smaller
// point, a handful each, so each group is counted on its own.
bool SomeEdgeNotShared(const std::vector<std::pair<vtkIdType, vtkIdType>>& edges, size_t points) {
  std::vector<uint32_t> starts(points + 1, 0);
  for (const auto& edge : edges) ++starts[static_cast<size_t>(edge.first) + 1];
  for (size_t i = 0; i < points; ++i) starts[i + 1] += starts[i];
  std::vector<vtkIdType> others(edges.size());
  std::vector<uint32_t> filled(starts.begin(), starts.end() - 1);
  for (const auto& edge : edges) others[filled[static_cast<size_t>(edge.first)]++] = edge.second;
  for (size_t point = 0; point < points; ++point) {
    const auto begin = others.begin() + starts[point], end = others.begin() + starts[point + 1];
    std::sort(begin, end);
    for (auto run = begin; run != end;) {
      const auto next = std::find_if(run, end, [&](vtkIdType other) { return other != *run; });
      if (next - run != 2) return true;
      run = next;
    }
  }
  return false;
}

}  // namespace

bool VtkHasOpenEdges(vtkPolyData* mesh) {
  // Coincident points are merged first: a tube's caps do not share points with its sides.
  auto merged = vtkSmartPointer<vtkCleanPolyData>::New();
  merged->SetInputData(mesh);
  auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
  edges->SetInputConnection(merged->GetOutputPort());
  edges->BoundaryEdgesOn();
  edges->ManifoldEdgesOff();
  edges->FeatureEdgesOff();
  edges->Update();
  return edges->GetOutput() != nullptr && edges->GetOutput()->GetNumberOfLines() > 0;
}

bool HasOpenEdges(vtkPolyData* mesh) {
  if (mesh->GetNumberOfStrips() > 0) return VtkHasOpenEdges(mesh);
  if (mesh->GetNumberOfPolys() == 0) return false;
  std::vector<std::pair<vtkIdType, vtkIdType>> edges;
  if (!TriangleEdges(mesh->GetPolys(), MergedIds(mesh->GetPoints()), edges)) return VtkHasOpenEdges(mesh);
  return SomeEdgeNotShared(edges, static_cast<size_t>(mesh->GetNumberOfPoints()));
}
