// Meshes, strips and indices, colours as XML, tubes and path resampling, without a GL context.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include <vtkCellArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/ColorElement.h"
#include "atlas/ComplexObject.h"
#include "atlas/ConvexHull2D.h"
#include "atlas/PolyLineTube.h"
#include "atlas/ResamplePolyline.h"
#include "atlas/StripIndices.h"
#include "atlasviews/Tube.h"
#include "core/RandomSource.h"
#include "gui/GLTaskQueue.h"

namespace render_primitives_test {

namespace {

// Tests the geometry that is prepared before anything is drawn: strip indices, mesh loading and
// picking, colours in XML, convex hulls, tubes and resampled paths. Small VTK inputs are built by
// the helpers or parsed from text, then handed to the objects under test, and the results are read
// back on the CPU. Tests with several inputs run through a table of cases. Two pieces of state are
// shared by the whole program, the GL task queue and the random source, and each is put back after
// use so that the next test starts clean.
vtkSmartPointer<vtkCellArray> Strips(const std::vector<std::vector<vtkIdType>>& strips) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& strip : strips)
    cells->InsertNextCell(static_cast<vtkIdType>(strip.size()), strip.data());
  return cells;
}

// A unit square of two triangles: open (it has boundary edges).
vtkSmartPointer<vtkPolyData> Square() {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->InsertNextPoint(0, 0, 0);
  points->InsertNextPoint(1, 0, 0);
  points->InsertNextPoint(1, 1, 0);
  points->InsertNextPoint(0, 1, 0);
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType quad[4] = {0, 1, 2, 3};
  // The mesh is one four-sided cell. Each of its edges belongs to that cell alone, which is what
  // makes it open.
  polys->InsertNextCell(4, quad);
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(points);
  data->SetPolys(polys);
  return data;
}

// A closed tetrahedron in VTK's legacy text format.
const char kTetrahedron[] =
    "# vtk DataFile Version 3.0\ntetra\nASCII\nDATASET POLYDATA\nPOINTS 4 float\n"
    "0 0 0 1 0 0 0 1 0 0 0 1\nPOLYGONS 4 16\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

// TearDown also runs after a test that stopped at a failed ASSERT, so tasks queued on the shared
// queue do not reach the next test.
class RenderPrimitives : public ::testing::Test {
 protected:
  // Upload tasks find no context here and do nothing; drop them.
  void TearDown() override { GLTaskQueue::Shared().RunAll(); }
};

TEST_F(RenderPrimitives, StripsOfTwoPointsOrFewerGiveNoIndices) {
  // strips -> indices (65535 ends each strip; the count leaves out the last one)
  struct Case {
    std::vector<std::vector<vtkIdType>> strips;
    std::vector<uint32_t> indices;
    int32_t count;
  };
  // In the last case the two-point strip {4, 5} vanishes without leaving a restart behind. What
  // remains is 4 + 1 + 3 = 8 indices, plus the final restart, which is in the list but not in the
  // count.
  const Case cases[] = {
      {{}, {}, 0},
      {{{0}, {1, 2}}, {}, 0},
      {{{0, 1, 2}}, {0, 1, 2, 65535}, 3},
      {{{0, 1, 2, 3}, {4, 5}, {5, 6, 7}}, {0, 1, 2, 3, 65535, 5, 6, 7, 65535}, 8},
  };
  for (const Case& c : cases) {
    // With 8 points the indices stay far below 65535, so the narrow restart value is expected in
    // each case.
    const StripIndexList list = BuildStripIndices(Strips(c.strips), 8);
    EXPECT_EQ(list.indices, c.indices);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(list.restart, kStripRestartIndex);
  }
}

TEST_F(RenderPrimitives, AMeshAbove65535PointsKeepsVertex65535AndRestartsElsewhere) {
  // Regression: with 65535 as the restart index, a strip through point 65535 broke there.
  EXPECT_EQ(RestartIndexFor(65535), kStripRestartIndex);
  // 65535 points use the indices 0 to 65534 and leave 65535 free as a restart. One point more
  // makes 65535 a real vertex, so the wide value has to take over.
  EXPECT_EQ(RestartIndexFor(65536), kWideStripRestartIndex);
  // The point count passed in decides the restart value; the strips alone touch only six points.
  // The count is 3 + 1 + 3 = 7, again without the last restart.
  const StripIndexList list = BuildStripIndices(Strips({{65534, 65535, 65536}, {1, 2, 3}}), 70000);
  EXPECT_EQ(list.restart, kWideStripRestartIndex);
  const std::vector<uint32_t> expected = {65534, 65535, 65536, kWideStripRestartIndex,
                                          1,     2,     3,     kWideStripRestartIndex};
  EXPECT_EQ(list.indices, expected);
  EXPECT_EQ(list.count, 7);
}

TEST_F(RenderPrimitives, SetPolyDataStripsTheMeshAndLeavesEmptyInputAlone) {
  ComplexObject object;
  EXPECT_FALSE(object.HasGeometry());
  object.SetPolyData(Square(), false);
  ASSERT_TRUE(object.HasGeometry());
  EXPECT_TRUE(object.Open());
  EXPECT_NE(object.Mesh()->GetPointData()->GetNormals(), nullptr);
  EXPECT_EQ(object.BoundsMax(), glm::dvec3(1, 1, 0));
  // Kept only to compare addresses: an unchanged pointer shows that the mesh was neither replaced
  // nor rebuilt.
  vtkPolyData* before = object.Mesh();
  // No points: the previous mesh stays.
  object.SetPolyData(vtkSmartPointer<vtkPolyData>::New(), false);
  object.SetPolyData(nullptr, false);
  EXPECT_EQ(object.Mesh(), before);
  // Points without polygons give a mesh without strips.
  auto points_only = vtkSmartPointer<vtkPolyData>::New();
  // The temporary square is gone after this line, but VTK counts references, so the points live on
  // in points_only.
  points_only->SetPoints(Square()->GetPoints());
  ComplexObject bare;
  bare.SetPolyData(points_only, false);
  EXPECT_FALSE(bare.HasGeometry());
}

TEST_F(RenderPrimitives, InputWithStripsIsCopiedAsItIs) {
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(Square()->GetPoints());
  // A strip zigzags, so the corners go 0, 1, 3, 2 and give the triangles 0-1-3 and 1-3-2. In the
  // order 0, 1, 2, 3 the two triangles would overlap.
  data->SetStrips(Strips({{0, 1, 3, 2}}));
  ComplexObject object;
  object.SetPolyData(data, true);
  EXPECT_EQ(object.Mesh()->GetNumberOfStrips(), 1);
  EXPECT_EQ(object.Mesh()->GetPointData()->GetNormals(), nullptr);  // no normals filter ran
  EXPECT_FALSE(object.Open());                                      // the test was skipped
}

TEST_F(RenderPrimitives, ModelTextGivesAClosedPickableMesh) {
  // The length leaves out the terminating zero of the literal.
  ComplexObject tetra(kTetrahedron, sizeof(kTetrahedron) - 1);
  ASSERT_TRUE(tetra.HasGeometry());
  EXPECT_FALSE(tetra.Open());
  double t = 0;
  glm::dvec3 point, parameters;
  int sub_id = 0;
  // The segment runs upwards at x = y = 0.1. It enters through the base at z = 0 and would leave
  // through the slanted face at z = 0.8, so a z of 0 shows that the nearer hit is the one
  // returned.
  EXPECT_TRUE(tetra.IntersectSegment({0.1, 0.1, -1}, {0.1, 0.1, 1}, t, point, parameters, sub_id));
  EXPECT_NEAR(point.z, 0, 1e-6);
  // At x = y = 2 the segment passes beside the tetrahedron, which reaches only to 1.
  EXPECT_FALSE(tetra.IntersectSegment({2, 2, -1}, {2, 2, 1}, t, point, parameters, sub_id));
  const std::string garbage = "not a model";
  ComplexObject empty(garbage.data(), garbage.size());
  EXPECT_FALSE(empty.HasGeometry());
}

TEST_F(RenderPrimitives, ColorElementKeepsLowBitsAndSkipsWhatDoesNotRead) {
  struct Case {
    const char* xml;
    Rgba expected;
  };
  // Each channel falls back separately to the colour passed in. 300 keeps its low eight bits, 300
  // - 256 = 44, and -1 becomes 255; "abc" does not read, so green stays 2, and the absent alpha
  // stays 4.
  const Case cases[] = {
      {"<Object><Color Red=\"300\" Green=\"abc\" Blue=\"-1\"/></Object>", {44, 2, 255, 4}},
      {"<Object/>", {1, 2, 3, 4}},
      {"<Object><Color Type=\"8888\" Red=\"10\" Green=\"20\" Blue=\"30\" Alpha=\"40\"/></Object>",
       {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    document.Parse(c.xml);
    Rgba color = {1, 2, 3, 4};
    // Loading reports success even when the element has no Color child and the colour is left as
    // it was.
    EXPECT_TRUE(SaveOrLoadColorElement(document.RootElement(), color, false));
    EXPECT_EQ(color, c.expected) << c.xml;
  }
  TiXmlElement node("Object");
  Rgba saved = {9, 8, 7, 6};
  SaveOrLoadColorElement(&node, saved, true);
  // Starts different from the saved colour in all four channels, so a channel that was not read
  // back would show.
  Rgba loaded = {0, 0, 0, 0};
  SaveOrLoadColorElement(&node, loaded, false);
  EXPECT_EQ(loaded, saved);
  EXPECT_STREQ(node.FirstChildElement("Color")->Attribute("Type"), "8888");
}

TEST_F(RenderPrimitives, ConvexHullIsClosedCounterClockwiseWithoutCollinearPoints) {
  using Points = std::vector<glm::dvec2>;
  struct Case {
    Points input;
    Points hull;
  };
  // A hull of two or more corners repeats its first point at the end, while a single point stands
  // alone. Points on one line collapse to their two ends and back. In the last case (1, 0) lies on
  // the bottom edge and (1, 0.5) inside, so neither appears.
  const Case cases[] = {
      {{}, {}},
      {{{3, 4}}, {{3, 4}}},
      {{{2, 2}, {0, 0}, {1, 1}, {3, 3}}, {{0, 0}, {3, 3}, {0, 0}}},
      {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0.5}},
       {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    Points input = c.input;
    Points hull;
    ConvexHull2D(input, hull);
    // The corners are expected to be input points themselves, so they are compared exactly.
    EXPECT_EQ(hull, c.hull);
  }
}

TEST_F(RenderPrimitives, TubeHasThirtySevenRingsAndARectangularOutline) {
  const Tube tube({1, 2, 3, 4}, {0, 0, 0}, {1000, 0, 0}, 2);
  // 74 vertices make 37 pairs.
  EXPECT_EQ(tube.Surface()->Vertices.size(), 74u);
  ASSERT_EQ(tube.Outline.size(), 5u);
  EXPECT_EQ(tube.Outline.front(), tube.Outline.back());
  // Seen from above, the tube is a closed rectangle between its two ends and within its radius of
  // 2 on either side. The 1e-9 allows for rounding.
  for (const glm::dvec2& p : tube.Outline) {
    EXPECT_TRUE(p.x == 0 || p.x == 1000) << p.x;
    EXPECT_LE(std::abs(p.y), 2 + 1e-9);
  }
}

TEST_F(RenderPrimitives, TheRingsStartWhereTheProgramRandomSourcePointsThem) {
  // The source is drawn for z, then y, then x; the rings start along axis x (that direction).
  struct Case {
    std::vector<int> draws;
    glm::dvec3 firstVertex;
  };
  // The draws 0, 1, 0 are z, y, x and give the direction (0, 1, 0). Its cross product with the
  // tube's axis (1, 0, 0) is (0, 0, -1), and times the radius 2 that is the first vertex. The
  // draws 1, 0, 0 point along z and give (0, 2, 0).
  const Case cases[] = {{{0, 1, 0}, {0, 0, -2}}, {{1, 0, 0}, {0, 2, 0}}};
  for (const Case& c : cases) {
    size_t next = 0;
    // The lambda refers to next and c, which end with this loop pass, so the source must be reset
    // before then. Resetting ahead of the checks also keeps the replacement from outliving a
    // failure.
    ProgramRandomSource() = [&] { return c.draws[next++ % c.draws.size()]; };
    const Tube tube({1, 2, 3, 4}, {0, 0, 0}, {1000, 0, 0}, 2);
    ResetRandomSource();
    const glm::dvec3 first = tube.Surface()->Vertices.front();
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(first[a], c.firstVertex[a], 1e-9) << a;
  }
}

TEST_F(RenderPrimitives, CappedPathTubeIsClosed) {
  PolyLineTube tube({{0, 0, 0}, {10, 0, 0}, {10, 10, 5}}, 0.25f, {1, 2, 3, 255});
  EXPECT_TRUE(tube.HasGeometry());
  // Not open means that no boundary edge is left: the caps shut both ends, and the bend does not
  // tear the surface.
  EXPECT_FALSE(tube.Open());
  EXPECT_EQ(tube.Color, (Rgba{1, 2, 3, 255}));
}

TEST_F(RenderPrimitives, ResamplingTakesAboutOnePointPerTwoUnits) {
  EXPECT_TRUE(ResamplePolyline({}).empty());
  EXPECT_TRUE(ResamplePolyline({{1, 2, 3}}).empty());
  // Two points 20 apart: a straight line of 10 segments.
  const auto line = ResamplePolyline({{0, 0, 0}, {20, 0, 0}});
  // A length of 20 in steps of 2 is 10 segments, hence 11 points.
  ASSERT_EQ(line.size(), 11u);
  for (const glm::dvec3& p : line) EXPECT_NEAR(p.y, 0, 1e-9);
  EXPECT_NEAR(line.back().x, 20, 1e-9);
  // A bent path of length 40 through three points.
  const auto bent = ResamplePolyline({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
  // 40 / 2 = 20 segments and 21 points. Of the positions only the two ends are checked, which must
  // stay where the path began and stopped.
  EXPECT_EQ(bent.size(), 21u);
  EXPECT_NEAR(bent.front().x, 0, 1e-9);
  EXPECT_NEAR(bent.back().y, 20, 1e-9);
}

}  // namespace

}  // namespace render_primitives_test
