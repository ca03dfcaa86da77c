// The fill of outlines without stored triangles: Seidel's trapezoidation on simple outlines, the
// tessellator for crossing ones, near-duplicate removal, and a seeded table of random polygons
// whose triangles must tile the polygon exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "atlas/SeidelTriangulation.h"
#include "atlas/TriangulateOutline.h"
#include "atlasgen/RandomPolygons.h"
#include "atlasviews/OutlineTessellator.h"

namespace polygon_triangulation_test {

namespace {

// Checks how outlines are turned into triangles, on hand-made shapes and on seeded random
// polygons. The helpers at the top judge a fill from outside by its area, vertex count and
// triangle centroids, computing in double so that their own rounding stays far below the
// tolerances. Simple outlines are expected from the trapezoidation and crossing ones from the
// tessellator, so several tests call both stages beside the combined entry point. Further down,
// slow pairwise versions of duplicate removal and of the crossing test serve as the reference for
// the fast ones.
double SignedArea(const std::vector<Point2f>& p) {
  double area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2f& a = p[i];
    const Point2f& b = p[(i + 1) % p.size()];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return area / 2;
}

// Half the cross product of the two edges leaving a, positive when a, b, c run counter-clockwise:
// (0,0), (4,0), (0,3) gives 6. The first operand of each difference is cast, so the subtraction
// itself is done in double.
double TriangleArea(const Point2f& a, const Point2f& b, const Point2f& c) {
  return ((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
          (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x)) /
         2;
}

// Even-odd test: a ray from the point towards larger x toggles the flag at each edge it crosses,
// so an odd number of crossings means inside. Winding does not matter. With an empty polygon j
// wraps round, but the loop body never runs.
bool Inside(const std::vector<Point2f>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const double xi = polygon[i].x, yi = polygon[i].y, xj = polygon[j].x, yj = polygon[j].y;
    // Comparing with > on both ends counts a vertex level with the ray for one side only, and it
    // skips horizontal edges, so yj - yi is never zero in the division.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// The summed absolute area of mode-4 triangles.
double FillArea(const std::vector<OutlinePrimitive>& fill) {
  // The vertices are read as separate triples whatever p.mode says, so the sum only means
  // something for mode 4. Taking absolute values keeps triangles of opposite winding from
  // cancelling, which lets an overlap show up as too large an area.
  double area = 0;
  for (const OutlinePrimitive& p : fill)
    for (size_t i = 0; i + 2 < p.vertices.size(); i += 3)
      area += std::fabs(TriangleArea(p.vertices[i], p.vertices[i + 1], p.vertices[i + 2]));
  return area;
}

// Counter-clockwise, area 100, without a repeated closing point.
const std::vector<Point2f> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

}  // namespace

TEST(PolygonTriangulation, SquareGivesTwoTrianglesWithOrWithoutItsClosingPoint) {
  const auto first = TriangulateOutline(kSquare, false);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].mode, 4);
  // A simple outline of n points gives n - 2 triangles, here 2 with 3 vertices each.
  ASSERT_EQ(first[0].vertices.size(), 6u);
  EXPECT_DOUBLE_EQ(FillArea(first), 100.0);

  // A second run on the same outline must repeat the vertices in the same order, not merely cover
  // the same area.
  const auto again = TriangulateOutline(kSquare, false);
  ASSERT_EQ(again.size(), 1u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(again[0].vertices[i].x, first[0].vertices[i].x);
    EXPECT_EQ(again[0].vertices[i].y, first[0].vertices[i].y);
  }

  // The repeated first point would add a zero-length edge. It has to be dropped, leaving 6
  // vertices and not the 9 that five points would give.
  std::vector<Point2f> closed = kSquare;
  closed.push_back(kSquare[0]);
  const auto fill = TriangulateOutline(closed, false);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(fill[0].vertices.size(), 6u);
  EXPECT_DOUBLE_EQ(FillArea(fill), 100.0);
}

TEST(PolygonTriangulation, TriangleHasNoFill) {
  // The second outline has four entries but three distinct points, so the size check must come
  // after the closing point is dropped. The tessellator called directly does fill such a triangle,
  // as TessellatorNeedsThreePoints shows.
  EXPECT_TRUE(TriangulateOutline({{0, 0}, {4, 0}, {0, 3}}, false).empty());
  EXPECT_TRUE(TriangulateOutline({{0, 0}, {4, 0}, {0, 3}, {0, 0}}, false).empty());
}

TEST(PolygonTriangulation, BowTieGoesToTheTessellator) {
  // The edges (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5).
  const std::vector<Point2f> bow_tie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  // Nothing from the trapezoidation while the combined call below still fills shows that the
  // triangles came from the other path.
  EXPECT_TRUE(SeidelTriangulate(bow_tie).empty());
  const auto fill = TriangulateOutline(bow_tie, false);
  ASSERT_FALSE(fill.empty());
  int32_t primitives = 0;
  for (const OutlinePrimitive& p : fill) {
    // These are OpenGL's triangles, strip and fan. Vertices per triangle differ between them, so
    // the count comes from PrimitiveSize and not from dividing by 3.
    EXPECT_TRUE(p.mode == 4 || p.mode == 5 || p.mode == 6) << p.mode;
    primitives += PrimitiveSize(p);
  }
  EXPECT_GE(primitives, 2);  // one triangle on each side of the crossing
}

// A crossing of the closing edge once slipped through to the trapezoidation, which then filled a
// non-simple outline; the closing edge is tested like every other edge now.
TEST(PolygonTriangulation, CrossingOfTheClosingEdgeIsDetected) {
  // The closing edge (1,1)-(0,0) crosses (1,0)-(0,1) at (0.5, 0.5). No other pair of edges
  // crosses, so a search that leaves out the closing edge would find nothing here.
  const std::vector<Point2f> crossing_closing_edge = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  EXPECT_TRUE(OutlineCrossesItself(crossing_closing_edge));
  EXPECT_TRUE(SeidelTriangulate(crossing_closing_edge).empty());
  EXPECT_FALSE(TriangulateOutline(crossing_closing_edge, false).empty());  // the tessellator's
  EXPECT_FALSE(OutlineCrossesItself(kSquare));
}

TEST(PolygonTriangulation, ClockwiseOutlineIsReversedAndCoversTheSameArea) {
  const std::vector<Point2f> ccw = {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}};  // an L
  std::vector<Point2f> cw(ccw.rbegin(), ccw.rend());
  const auto a = SeidelTriangulate(ccw), b = SeidelTriangulate(cw);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  // The L is a 6 by 2 foot and a 2 by 4 upright: 12 + 8 = 20.
  EXPECT_DOUBLE_EQ(FillArea(a), 20.0);
  EXPECT_DOUBLE_EQ(FillArea(b), 20.0);
  // Positive areas from the clockwise input show that the output winding is counter-clockwise
  // either way, and that no triangle is degenerate.
  for (size_t i = 0; i + 2 < b[0].vertices.size(); i += 3)
    EXPECT_GT(TriangleArea(b[0].vertices[i], b[0].vertices[i + 1], b[0].vertices[i + 2]), 0);
}

TEST(PolygonTriangulation, PointsWithinEpsilonOfAKeptPointAreDropped) {
  // Distance is measured to kept points only. 5e-8 and 1e-7 lie within about 1.19e-7 of the kept
  // origin and go; 2e-7 is close to the dropped 1e-7 but not to the origin, so it stays.
  const auto kept = RemoveNearDuplicates({{0, 0}, {5e-8f, 0}, {1e-7f, 0}, {2e-7f, 0}, {1, 1}});
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].x, 2e-7f);
  EXPECT_EQ(kept[2].x, 1.0f);
}

// Seeded random simple polygons of 4 to 500 points: the triangles tile the polygon (their areas sum
// to its area) and none lies outside it.
TEST(PolygonTriangulation, RandomSimplePolygonsAreTiledExactly) {
  std::mt19937 random(20261214);
  for (const int32_t size : {4, 5, 7, 12, 50, 120, 333, 500}) {
    for (int32_t round = 0; round < 12; ++round) {
      std::vector<Point2f> polygon;
      for (const auto& p : atlasgen::RandomSimplePolygon(random, size))
        polygon.push_back({p[0], p[1]});
      // Odd rounds run the points backwards, so both windings are covered; the area below is
      // therefore taken without its sign.
      if (round % 2 == 1) std::reverse(polygon.begin(), polygon.end());
      SCOPED_TRACE(testing::Message() << size << " points, round " << round);
      const auto fill = TriangulateOutline(polygon, false);
      ASSERT_EQ(fill.size(), 1u);
      ASSERT_EQ(fill[0].mode, 4);
      // For 500 points this is 498 triangles, 1494 vertices. It also fails if any point of the
      // polygon was dropped on the way.
      EXPECT_EQ(fill[0].vertices.size(), 3u * (size - 2));
      const double area = std::fabs(SignedArea(polygon));
      EXPECT_NEAR(FillArea(fill), area, 1e-6 * area);
      const auto& v = fill[0].vertices;
      // A matching total area could still hide a triangle outside that makes up for a gap inside.
      // The centroid is tested because it lies strictly within its triangle, whereas corners lie
      // on the polygon's boundary, where Inside may answer either way.
      for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const double cx = (static_cast<double>(v[i].x) + v[i + 1].x + v[i + 2].x) / 3;
        const double cy = (static_cast<double>(v[i].y) + v[i + 1].y + v[i + 2].y) / 3;
        ASSERT_TRUE(Inside(polygon, cx, cy)) << "triangle " << i / 3 << " at " << cx << ", " << cy;
      }
    }
  }
}

// Each thread reuses its tables from outline to outline: an outline's triangles must be the same,
// vertex for vertex, after larger and smaller outlines as on a thread that triangulated nothing
// before.
TEST(PolygonTriangulation, TrianglesDoNotDependOnTheOutlinesBefore) {
  std::mt19937 random(461);
  std::vector<std::vector<Point2f>> polygons;
  // Large outlines come before small ones, so entries left over from 500 points would be there to
  // disturb the 7 that follow.
  for (const int32_t size : {500, 7, 333, 4, 120, 12, 500, 50}) {
    std::vector<Point2f> polygon;
    for (const auto& p : atlasgen::RandomSimplePolygon(random, size)) polygon.push_back({p[0], p[1]});
    polygons.push_back(polygon);
  }
  for (size_t i = 0; i < polygons.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "outline " << i << ", " << polygons[i].size() << " points");
    const auto after_others = SeidelTriangulate(polygons[i]);
    std::vector<OutlinePrimitive> on_a_fresh_thread;
    // A new thread starts with its own untouched thread-local tables. The join comes before the
    // result is read, and a std::thread destroyed while still joinable would end the program.
    std::thread([&] { on_a_fresh_thread = SeidelTriangulate(polygons[i]); }).join();
    ASSERT_EQ(after_others.size(), 1u);
    ASSERT_EQ(on_a_fresh_thread.size(), 1u);
    const auto& a = after_others[0].vertices;
    const auto& b = on_a_fresh_thread[0].vertices;
    ASSERT_EQ(a.size(), 3 * (polygons[i].size() - 2));
    ASSERT_EQ(a.size(), b.size());
    // Compared without tolerance: the same steps on the same input must give bit-equal
    // coordinates.
    for (size_t k = 0; k < a.size(); ++k)
      ASSERT_TRUE(a[k].x == b[k].x && a[k].y == b[k].y) << "vertex " << k;
  }
}

TEST(PolygonTriangulation, TessellatorNeedsThreePoints) {
  EXPECT_TRUE(TessellateOutline({{0, 0}, {1, 1}}, false).empty());
  const auto fill = TessellateOutline({{0, 0}, {4, 0}, {0, 3}}, false);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(PrimitiveSize(fill[0]), 1);
}

// A comb: every tooth gap is a reflex corner and every tooth a separate monotone piece.
TEST(PolygonTriangulation, CombOfManyReflexCornersIsTiledExactly) {
  std::vector<Point2f> comb = {{0, 0}, {40, 0}, {40, 2}};  // a base 2 high, teeth 1 wide
  // Teeth are added from right to left to keep the outline counter-clockwise. Many points share
  // the heights 2 and 10, so ties in y must be settled consistently.
  for (int32_t tooth = 19; tooth >= 0; --tooth) {
    const float x = tooth * 2.0f;
    comb.push_back({x + 1, 2});
    comb.push_back({x + 1, 10});
    comb.push_back({x, 10});
    // Tooth 0 stands on the left edge, where (0, 2) would only be a point on the straight line
    // from (0, 10) to (0, 0). That leaves 3 + 20 * 4 - 1 = 82 points and 80 triangles.
    if (tooth > 0) comb.push_back({x, 2});
  }
  // Guards the test's own outline: the area must be 240, and positive, which means
  // counter-clockwise.
  ASSERT_DOUBLE_EQ(SignedArea(comb), 40 * 2 + 20 * 8);
  const double area = std::fabs(SignedArea(comb));
  const auto fill = TriangulateOutline(comb, false);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(fill[0].vertices.size(), 3u * (comb.size() - 2));
  EXPECT_NEAR(FillArea(fill), area, 1e-9 * area);
}

namespace {
// Every pair compared, as the fill first did: the answers the sorted searches must give.
std::vector<Point2f> NearDuplicatesDroppedPairByPair(const std::vector<Point2f>& points) {
  const float epsilon = 1.1920929e-07f;
  std::vector<Point2f> kept;
  // The result depends on order, since each point is compared with those kept before it.
  // Comparisons with NaN are false, so a point with a NaN coordinate is never near anything and is
  // kept.
  for (const Point2f& p : points) {
    bool near = false;
    for (const Point2f& q : kept) {
      const float dx = p.x - q.x, dy = p.y - q.y;
      if (std::fabs(dx) < epsilon && std::fabs(dy) < epsilon && std::sqrt(dx * dx + dy * dy) < epsilon)
        near = true;
    }
    if (!near) kept.push_back(p);
  }
  return kept;
}

// Edge i runs from point i to the next, wrapping at the end, so the closing edge takes part like
// the others.
bool CrossesPairByPair(const std::vector<Point2f>& p) {
  const size_t n = p.size();
  auto cross = [](float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const Point2f a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
      // Edges whose bounding boxes are apart cannot cross.
      if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
          std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        continue;
      auto same = [](Point2f u, Point2f v) { return u.x == v.x && u.y == v.y; };
      // Neighbouring edges share an endpoint and would otherwise risk being reported. Any two
      // edges with an identical endpoint are passed over in the same way.
      if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) continue;
      // s1 and s2 tell on which side of the line c-d the points a and b lie, s3 and s4 the same
      // for c and d against a-b; the edges cross when both pairs are split. For the bow tie's two
      // diagonals the products are 1, -1, -1 and 1, so both differ. A product of exactly 0 counts
      // as not negative.
      const bool s1 = cross(a.x - c.x, a.y - c.y, c.x - d.x, c.y - d.y) < 0;
      const bool s2 = cross(b.x - c.x, b.y - c.y, c.x - d.x, c.y - d.y) < 0;
      const bool s3 = cross(a.x - b.x, a.y - b.y, b.x - c.x, b.y - c.y) < 0;
      const bool s4 = cross(a.x - b.x, a.y - b.y, b.x - d.x, b.y - d.y) < 0;
      if (s1 != s2 && s3 != s4) return true;
    }
  return false;
}

bool SamePoints(const std::vector<Point2f>& a, const std::vector<Point2f>& b) {
  if (a.size() != b.size()) return false;
  // NaN is unequal to itself, so two NaN x values have to be accepted explicitly.
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i].x == b[i].x && a[i].y == b[i].y) && !(std::isnan(a[i].x) && std::isnan(b[i].x)))
      return false;
  return true;
}
}  // namespace

TEST(PolygonTriangulation, SortedSearchesAnswerAsComparingEveryPair) {
  // Random simple outlines, the same with a point moved onto another edge (crossing), with near
  // copies of points (dropped), with a vertical run of equal x, and with a NaN and an infinity.
  std::mt19937 random(4711);
  std::vector<std::vector<Point2f>> outlines;
  for (int i = 0; i < 60; ++i) {
    std::vector<Point2f> outline;
    for (const auto& p : atlasgen::RandomSimplePolygon(random, 20 + i * 5)) outline.push_back({p[0], p[1]});
    outlines.push_back(outline);
    std::vector<Point2f> crossing = outline;
    // Swapping two distant points normally makes edges cross, but the test does not rely on it:
    // both searches only have to agree.
    std::swap(crossing[1], crossing[crossing.size() / 2]);
    outlines.push_back(crossing);
    std::vector<Point2f> near = outline;
    // The copy lands at index 3, ahead of its original, which moves to index 8. The copy is
    // therefore the one kept, and the pair is too far apart in the list for a comparison of
    // neighbours to find.
    near.insert(near.begin() + 3, {near[7].x + 5e-8f, near[7].y - 5e-8f});
    near.push_back({near[0].x, near[0].y + 1e-7f});
    outlines.push_back(near);
  }
  // The point (0, 1.5) lies on the edge from (0, 1) to (0, 2), among several points of equal x
  // that sorting by x cannot separate.
  outlines.push_back({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {0, 1.5f}, {-1, 1}});
  // NaN compares false with everything and so has no natural place in a sorted order.
  outlines.push_back({{0, 0}, {2, 0}, {std::nanf(""), 1}, {2, 2}, {0, 2}});
  outlines.push_back({{0, 0}, {INFINITY, 0}, {2, 2}, {0, 2}, {0, 0}});
  for (size_t k = 0; k < outlines.size(); ++k) {
    EXPECT_EQ(OutlineCrossesItself(outlines[k]), CrossesPairByPair(outlines[k])) << "outline " << k;
    EXPECT_TRUE(SamePoints(RemoveNearDuplicates(outlines[k]), NearDuplicatesDroppedPairByPair(outlines[k])))
        << "outline " << k;
  }
}

}  // namespace polygon_triangulation_test
