// The point and distance tests of outlines, the cross-sections and the overlap by side, and the
// conversions of stored triangles to primitives and polygon data.
#include <gtest/gtest.h>
#include <vtkPolyData.h>

#include "atlas/BezierObject.h"
#include "atlas/ObjectState.h"

namespace outline_geometry_test {

namespace {

BezierObject Outline(std::vector<Point2f> points, int32_t kind = BezierObject::kFilledArea) {
  BezierObject outline;
  outline.Points = std::move(points);
  outline.Kind = kind;
  outline.ComputeBounds(0, 1);
  return outline;
}

const std::vector<Point2f> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(OutlineGeometry, ASquareContainsItsInsideAndItsRightEdgeButNotItsLeftEdge) {
  const BezierObject square = Outline(kSquare);
  const struct {
    float x, y;
    bool inside;
  } cases[] = {{5, 5, true}, {10, 5, true}, {0, 5, false}, {15, 5, false}, {5, -1, false}};
  for (const auto& c : cases) EXPECT_EQ(square.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_TRUE(square.HitTest(5, 5, 1.0f));
  EXPECT_FALSE(Outline({{0, 0}, {10, 0}}).Contains(5, 0));  // fewer than three points
}

TEST(OutlineGeometry, ALineIsHitWithinThreePixelsAtTheZoom) {
  const BezierObject line = Outline({{0, 0}, {10, 0}, {10, 10}}, BezierObject::kOpenLine);
  // At zoom 1.5 three pixels are 2 units; the second segment runs along x = 10.
  EXPECT_TRUE(line.HitTest(11.9f, 5, 1.5f));
  EXPECT_FALSE(line.HitTest(12.1f, 5, 1.5f));
  EXPECT_FALSE(line.HitTest(5, 5, 1.5f));  // inside the corner but far from both segments
  EXPECT_FALSE(Outline({}).NearLine(0, 0, 5));
}

TEST(OutlineGeometry, ACutAlongXGivesTheSpanInsideTheOutline) {
  ObjectState state(1);
  state.ShowLeft = state.ShowRight = true;
  BezierObject square = Outline(kSquare);
  square.State = &state;
  std::vector<CutSegment> segments;
  square.CutAlongX(4, {4, -100}, {4, 100}, 5, false, segments);
  // Two crossings pair up twice (the pairs wrap to the first): the same span both times.
  ASSERT_EQ(segments.size(), 2u);
  for (const CutSegment& segment : segments) {
    EXPECT_FLOAT_EQ(segment.from, 0);
    EXPECT_FLOAT_EQ(segment.to, 10);
  }
  segments.clear();
  square.CutAlongX(40, {40, -100}, {40, 100}, 5, false, segments);  // outside the box
  EXPECT_TRUE(segments.empty());
}

// The cut along y skipped the edges of equal x, the very edges a line of constant y crosses: the
// coronal cut of a square was empty. Each cut skips only the edges parallel to it.
TEST(OutlineGeometry, ACutAlongYGivesTheSpanInsideTheOutline) {
  ObjectState state(1);
  state.ShowLeft = state.ShowRight = true;
  BezierObject square = Outline(kSquare);
  square.State = &state;
  std::vector<CutSegment> segments;
  square.CutAlongY(4, {-100, 4}, {100, 4}, 5, false, segments);
  ASSERT_EQ(segments.size(), 2u);
  for (const CutSegment& segment : segments) {
    EXPECT_FLOAT_EQ(segment.from, 0);
    EXPECT_FLOAT_EQ(segment.to, 10);
  }
}

TEST(OutlineGeometry, OverlapTellsTheSidesOfTheMidline) {
  const BezierObject wide = Outline({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  const struct {
    std::vector<Point2f> other;
    int32_t relation;
  } cases[] = {{{{1, 1}, {4, 1}, {4, 4}}, 1},
               {{{12, 1}, {18, 1}, {18, 4}}, 2},
               {{{5, 1}, {15, 1}, {15, 4}}, 3},
               {{{40, 40}, {50, 40}, {50, 50}}, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(BezierObject::Overlap(wide, Outline(c.other), 10).relation, c.relation);
}

TEST(OutlineGeometry, StoredTrianglesBecomeOnePrimitiveAndPolygonData) {
  const std::vector<Triangle2f> triangles = {{{{0, 0}, {1, 0}, {1, 1}}},
                                             {{{0, 0}, {1, 1}, {0, 1}}}};
  const OutlinePrimitive primitive = TrianglesToPrimitive(triangles);
  EXPECT_EQ(primitive.mode, 4);
  EXPECT_EQ(primitive.vertices.size(), 6u);
  EXPECT_EQ(PrimitiveSize(primitive), 2);
  EXPECT_TRUE(HasInvalidPoint(primitive));  // (0, 0) marks a bad vertex
  const OutlinePrimitive strip{5, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}};
  EXPECT_EQ(PrimitiveSize(strip), 4);
  const OutlinePrimitive fan{6, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
  EXPECT_EQ(TrianglesToPolyData(fan)->GetNumberOfPolys(), 2);
  EXPECT_EQ(TrianglesToPolyData(strip)->GetNumberOfPolys(), 2);
  EXPECT_EQ(PrimitivesToPolyData({}), nullptr);
  EXPECT_EQ(PrimitivesToPolyData({primitive, strip, fan})->GetNumberOfPolys(), 6);
}

}  // namespace

}  // namespace outline_geometry_test
