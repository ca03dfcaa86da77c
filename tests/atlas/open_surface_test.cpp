// Whether a mesh is open decides whether clipping caps it; the edge count for triangle meshes must
// answer as VTK's point merge and feature-edge filter do, mesh by mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/LegacyPolyDataReader.h"
#include "atlas/OpenSurfaceTest.h"
#include "atlasgen/ElementWriter.h"

namespace open_surface_test {

namespace {

using Cell = std::vector<vtkIdType>;

// Builds polygon data from literal points and cells. The setters take their own references, so the
// local arrays outlive this function. A default vtkPoints stores floats, so test coordinates
// should be exactly representable in float.
vtkSmartPointer<vtkPolyData> Mesh(const std::vector<std::array<double, 3>>& points, const std::vector<Cell>& polygons,
                                  const std::vector<Cell>& strips = {}) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  auto coordinates = vtkSmartPointer<vtkPoints>::New();
  for (const auto& p : points) coordinates->InsertNextPoint(p.data());
  mesh->SetPoints(coordinates);
  auto cells = [](const std::vector<Cell>& list) {
    auto array = vtkSmartPointer<vtkCellArray>::New();
    for (const Cell& cell : list) array->InsertNextCell(static_cast<vtkIdType>(cell.size()), cell.data());
    return array;
  };
  mesh->SetPolys(cells(polygons));
  // Polygons are set even when the list is empty, strips only when some are given.
  if (!strips.empty()) mesh->SetStrips(cells(strips));
  return mesh;
}

// Takes the box through the generator's text and the legacy reader, so one case covers a mesh as
// loaded. A failed read is reported with its reason, but the mesh is still returned.
vtkSmartPointer<vtkPolyData> Box() {
  const std::string text = atlasgen::BoxModel(1, {0, 0, 0}, {1, 1, 1}).text;
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  std::string reason;
  EXPECT_TRUE(ReadLegacyPolyData(text.data(), text.size(), mesh, reason)) << reason;
  return mesh;
}

// The bits of the index are the coordinates, x lowest: point 5 is binary 101, so (1, 0, 1).
std::vector<std::array<double, 3>> BoxPoints() {
  std::vector<std::array<double, 3>> points;
  for (int i = 0; i < 8; ++i) points.push_back({double(i & 1), double(i >> 1 & 1), double(i >> 2 & 1)});
  return points;
}

// Two triangles a face, in the order z = 0, z = 1, y = 0, y = 1, x = 0, x = 1. Every edge belongs
// to exactly two triangles, which makes the box closed.
const std::vector<Cell> kBoxTriangles = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                         {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

TEST(OpenSurfaceTest, AnswersAsVtksMergeAndFeatureEdges) {
  struct Case {
    const char* name;
    vtkSmartPointer<vtkPolyData> mesh;
    bool open;
  };
  // Drops the last two triangles, the face x = 1, leaving its four border edges with one triangle
  // each.
  std::vector<Cell> missing_face(kBoxTriangles.begin(), kBoxTriangles.end() - 2);
  std::vector<Cell> with_fin = kBoxTriangles;
  auto fin_points = BoxPoints();
  fin_points.push_back({0.5, -1, 0});
  with_fin.push_back({0, 1, 8});  // a third face on the edge 0-1
  std::vector<Cell> with_degenerate = kBoxTriangles;
  // Collapsed triangles must not count: edge 0-1 already has its two faces, and another use would
  // make the box look open.
  with_degenerate.push_back({0, 1, 0});
  with_degenerate.push_back({2, 2, 2});
  // Each face of the box on points of its own: closed once coincident points are merged.
  std::vector<std::array<double, 3>> loose_points;
  std::vector<Cell> loose_triangles;
  for (const Cell& t : kBoxTriangles) {
    Cell own;
    for (vtkIdType id : t) {
      std::array<double, 3> p = BoxPoints()[static_cast<size_t>(id)];
      // Corner 0 is stored as 0 at index 0 and as -0 at index 3; a merge comparing bit patterns
      // would keep them apart and leave the box open.
      if (p[0] == 0) p[0] = loose_points.size() % 2 ? -0.0 : 0.0;  // 0 and -0 are one place
      own.push_back(static_cast<vtkIdType>(loose_points.size()));
      loose_points.push_back(p);
    }
    loose_triangles.push_back(own);
  }
  // The same faces in the same order as the triangles, so dropping the last again removes x = 1.
  std::vector<Cell> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Cell> quads_open(quads.begin(), quads.end() - 1);
  // The strip makes two triangles sharing edge 1-2, and its four outer edges are open. A mesh
  // without faces has no edges, so it counts as closed.
  const Case cases[] = {
      {"generated box", Box(), false},
      {"box", Mesh(BoxPoints(), kBoxTriangles), false},
      {"box without a face", Mesh(BoxPoints(), missing_face), true},
      {"box with a fin", Mesh(fin_points, with_fin), true},
      {"box with degenerate faces", Mesh(BoxPoints(), with_degenerate), false},
      {"box of loose faces", Mesh(loose_points, loose_triangles), false},
      {"box of quads", Mesh(BoxPoints(), quads), false},
      {"box of quads without a face", Mesh(BoxPoints(), quads_open), true},
      {"square as a strip", Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}, {{0, 1, 2, 3}}), true},
      {"no faces", Mesh(BoxPoints(), {}), false},
  };
  for (const Case& c : cases) {
    // Both functions are held to the same expected answer, so they must also agree with each
    // other.
    EXPECT_EQ(VtkHasOpenEdges(c.mesh), c.open) << c.name;
    EXPECT_EQ(HasOpenEdges(c.mesh), c.open) << c.name;
  }
}

}  // namespace

}  // namespace open_surface_test
