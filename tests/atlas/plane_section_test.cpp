// Where a plane cuts a closed mesh: the segments join into closed loops that wind once around
// every point of the cut and not at all around points outside it, also where the plane runs
// through the mesh's corners or along a face; a plane that misses the mesh cuts nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <glm/geometric.hpp>

#include "atlas/PlaneSection.h"
#include "atlas/TrianglePieces.h"
#include "support/ClosedBoxMesh.h"

namespace plane_section_test {

namespace {

struct Mesh {
  std::vector<float> xyz;
  TrianglePieces pieces;
};

// The mesh's triangles in pieces of up to eight, each with the box of its points.
Mesh MeshOf(vtkPolyData* polys) {
  Mesh mesh;
  for (vtkIdType i = 0; i < polys->GetNumberOfPoints(); ++i) {
    double p[3];
    polys->GetPoint(i, p);
    mesh.xyz.insert(mesh.xyz.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
  vtkIdType count = 0;
  const vtkIdType* ids = nullptr;
  auto cells = polys->GetPolys();
  for (cells->InitTraversal(); cells->GetNextCell(count, ids);) {
    // Quads of the box become two triangles wound alike.
    for (vtkIdType k = 1; k + 1 < count; ++k) {
      if (mesh.pieces.pieces.empty() || mesh.pieces.pieces.back().count == 24) {
        const auto first = static_cast<uint32_t>(mesh.pieces.indices.size());
        mesh.pieces.pieces.push_back({first, 0, glm::vec3(1e30f), glm::vec3(-1e30f)});
      }
      TrianglePiece& piece = mesh.pieces.pieces.back();
      for (vtkIdType corner : {ids[0], ids[k], ids[k + 1]}) {
        const glm::vec3 point(mesh.xyz[3 * corner], mesh.xyz[3 * corner + 1], mesh.xyz[3 * corner + 2]);
        piece.low = glm::min(piece.low, point);
        piece.high = glm::max(piece.high, point);
        mesh.pieces.indices.push_back(static_cast<uint32_t>(corner));
      }
      piece.count += 3;
    }
  }
  return mesh;
}

vtkSmartPointer<vtkPolyData> Sphere() {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetRadius(60);
  source->SetThetaResolution(40);
  source->SetPhiResolution(30);  // a ring of corners on the plane z = 0
  source->Update();
  return source->GetOutput();
}

// How often the segments wind around `point` (on the plane), seen along the plane's normal.
int WindingNumber(const std::vector<PlaneSegment>& section, const glm::dvec3& point, const glm::dvec3& normal) {
  const glm::dvec3 u = glm::normalize(glm::cross(normal, std::abs(normal.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0)));
  const glm::dvec3 v = glm::cross(normal, u);
  int winding = 0;
  for (const PlaneSegment& s : section) {
    const double ay = glm::dot(s.from - point, v), by = glm::dot(s.to - point, v);
    const double ax = glm::dot(s.from - point, u), bx = glm::dot(s.to - point, u);
    const double side = ax * by - bx * ay;  // > 0: the point lies left of the segment
    if (ay <= 0 && by > 0 && side > 0) ++winding;
    if (ay > 0 && by <= 0 && side < 0) --winding;
  }
  return winding;
}

// Every point where a segment starts is where exactly one other ends.
bool LoopsClose(const std::vector<PlaneSegment>& section) {
  std::map<std::tuple<double, double, double>, int> ends;
  for (const PlaneSegment& s : section) {
    ++ends[{s.from.x, s.from.y, s.from.z}];
    --ends[{s.to.x, s.to.y, s.to.z}];
  }
  return std::all_of(ends.begin(), ends.end(), [](const auto& end) { return end.second == 0; });
}

TEST(PlaneSection, LoopsCloseAndWindOnceAroundTheCutOnly) {
  const Mesh sphere = MeshOf(Sphere()), box = MeshOf(ClosedBoxMesh({-1, -1, -0.5}, {1, 1, 0.5}));
  const struct {
    const char* name;
    const Mesh& mesh;
    glm::dvec4 plane;
    glm::dvec3 inside, outside;  // points of the plane
  } cases[] = {
      {"sphere, through a ring of corners", sphere, {0, 0, 1, 0}, {50, 0, 0}, {0, 62, 0}},
      {"sphere, between rings", sphere, {0, 0, -1, 21}, {0, 0, 21}, {57, 0, 21}},
      {"sphere, near the top", sphere, {0, 0, 1, -58}, {0, 0, 58}, {0, 16, 58}},
      {"sphere, tilted", sphere, {0.6, 0, 0.8, 0}, {0, 55, 0}, {40, 45, -30}},
      {"box, through its middle", box, {0, 0, 1, 0}, {0.9, -0.9, 0}, {1.1, 0, 0}},
      {"box, along its top face", box, {0, 0, 1, -0.5}, {0, 0.5, 0.5}, {0, 1.2, 0.5}},
      {"box, across its corners", box, {1, 1, 0, 0}, {0.5, -0.5, 0.2}, {1.2, -1.2, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<PlaneSegment> section = PlaneSection(c.mesh.pieces, c.mesh.xyz.data(), c.plane);
    const glm::dvec3 normal(c.plane);
    ASSERT_FALSE(section.empty()) << c.name;
    EXPECT_TRUE(LoopsClose(section)) << c.name;
    for (const PlaneSegment& s : section)
      EXPECT_NEAR(glm::dot(normal, s.from) + c.plane.w, 0, 1e-9) << c.name;
    EXPECT_EQ(std::abs(WindingNumber(section, c.inside, normal)), 1) << c.name;
    EXPECT_EQ(WindingNumber(section, c.outside, normal), 0) << c.name;
  }
}

TEST(PlaneSection, APlaneBesideTheMeshCutsNothing) {
  const Mesh sphere = MeshOf(Sphere());
  EXPECT_TRUE(PlaneSection(sphere.pieces, sphere.xyz.data(), {0, 0, 1, -61}).empty());
  EXPECT_TRUE(PlaneSection(sphere.pieces, sphere.xyz.data(), {1, 0, 0, 70}).empty());
}

}  // namespace

}  // namespace plane_section_test
