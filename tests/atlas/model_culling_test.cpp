// What the clipped model draws leave out: a box wholly on the cut-away side of a plane (under the
// model's matrix and the plane's anchor), the pieces of a mesh's strips a slab cuts away, the
// window rectangle a box can cover, and how far the displacement tool can carry a vertex out of
// its box; and which plane pairs share one cap count as a slab.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vector_relational.hpp>

#include "atlas/BoxWindowRect.h"
#include "atlasviews/Displacement.h"
#include "atlas/GLClipPlane.h"
#include "atlas/TrianglePieces.h"

namespace {

// The slab a slice view keeps: depth -2 to 0 (planes z + 2 >= 0 and -z >= 0).
std::vector<GLClipPlane> Slab() {
  std::vector<GLClipPlane> planes(2);
  planes[0].equation = {0, 0, 1, 2};
  planes[1].equation = {0, 0, -1, 0};
  return planes;
}

TEST(ModelCulling, OnlyBoxesWhollyBehindOnePlaneAreLeftOut) {
  const glm::dmat4 identity(1.0);
  const glm::dmat4 lowered = glm::translate(identity, glm::dvec3(0, 0, -10));
  const struct {
    glm::dvec3 min, max;
    glm::dmat4 matrix;
    bool away;
    const char* what;
  } cases[] = {
      {{0, 0, -1}, {5, 5, -0.5}, identity, false, "inside the slab"},
      {{0, 0, -5}, {5, 5, 5}, identity, false, "through the slab"},
      {{0, 0, 0}, {5, 5, 3}, identity, false, "touching its top"},
      {{0, 0, 0.5}, {5, 5, 3}, identity, true, "above it"},
      {{0, 0, -9}, {5, 5, -2.5}, identity, true, "below it"},
      {{0, 0, 9}, {5, 5, 11}, lowered, false, "moved into it by the matrix"},
      {{0, 0, -1}, {5, 5, -0.5}, lowered, true, "moved out of it by the matrix"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoxClippedAway(c.min, c.max, c.matrix, Slab()), c.away) << c.what;

  std::vector<GLClipPlane> anchored = Slab();
  for (GLClipPlane& plane : anchored) plane.anchor = {0, 0, 10};  // the slab at depth 8 to 10
  EXPECT_FALSE(BoxClippedAway({0, 0, 9}, {1, 1, 9.5}, identity, anchored));
  EXPECT_TRUE(BoxClippedAway({0, 0, -1}, {1, 1, -0.5}, identity, anchored));
  EXPECT_FALSE(BoxClippedAway({0, 0, 100}, {1, 1, 200}, identity, {})) << "no plane cuts anything";
}

TEST(ModelCulling, SlabsAreFacingPlanesThatKeepABand) {
  const auto plane = [](double x, double y, double z, double d, glm::dvec3 anchor = glm::dvec3(0)) {
    GLClipPlane p;
    p.equation = {x, y, z, d};
    p.anchor = anchor;
    return p;
  };
  const struct {
    GLClipPlane a, b;
    bool slab;
    const char* what;
  } cases[] = {
      {plane(0, 0, 1, 2), plane(0, 0, -1, 0), true, "a slice's slab, depth -2 to 0"},
      {plane(0, 0, -1, 0), plane(0, 0, 1, 2), true, "the same in the other order"},
      {plane(0, 0, 1, 0), plane(0, 0, -1, 0), true, "no thicker than a plane"},
      {plane(0, 0, 1, -1), plane(0, 0, -1, 0), false, "crossed: z >= 1 and z <= 0 keep nothing"},
      {plane(0, 0, 1, 2), plane(0, 0, 1, 0), false, "facing the same way"},
      {plane(0, 0, 1, 2), plane(0, 0.1, -1, 0), false, "not parallel"},
      {plane(0, 0, 0, 2), plane(0, 0, 0, 0), false, "no normal"},
      {plane(0, 0, 1, 2, {0, 0, 10}), plane(0, 0, -1, 0, {0, 0, 10}), true, "anchored at depth 10"},
      {plane(0, 0, 1, 2, {0, 0, 10}), plane(0, 0, -1, 0), false, "its halves anchored apart: z >= 8, z <= 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormSlab(c.a, c.b), c.slab) << c.what;
}

// A grid of quads in the plane z = 0 striped along x, rows of two-triangle columns: strips of
// 2 (columns + 1) points. Every triangle of a strip faces +z as GL winds it.
StripIndexList GridStrips(int rows, int columns) {
  StripIndexList list;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      list.indices.push_back(static_cast<uint32_t>((row + 1) * (columns + 1) + column));
      list.indices.push_back(static_cast<uint32_t>(row * (columns + 1) + column));
    }
    list.indices.push_back(list.restart);
  }
  list.count = static_cast<int32_t>(list.indices.size()) - 1;
  return list;
}

std::vector<float> GridPoints(int rows, int columns) {
  std::vector<float> xyz;
  for (int row = 0; row <= rows; ++row)
    for (int column = 0; column <= columns; ++column) xyz.insert(xyz.end(), {float(column), float(row), 0.0f});
  return xyz;
}

TEST(ModelCulling, PiecesKeepEveryTriangleFacingAsItsStripDrewIt) {
  constexpr int kRows = 3, kColumns = 20;
  StripIndexList strips = GridStrips(kRows, kColumns);
  // A strip with a repeated point: its first triangle draws nothing, and the next is odd.
  strips.indices.insert(strips.indices.end(), {0, 0, 22, 1, strips.restart});
  const std::vector<float> xyz = GridPoints(kRows, kColumns);
  const TrianglePieces cut = CutIntoPieces(strips, xyz.data(), 4.0f, 6);
  ASSERT_EQ(cut.indices.size(), 3u * (2 * kRows * kColumns + 1));
  const auto at = [&](uint32_t index) {
    return glm::dvec3(xyz[3 * index], xyz[3 * index + 1], xyz[3 * index + 2]);
  };
  for (size_t t = 0; t < cut.indices.size(); t += 3) {
    const glm::dvec3 a = at(cut.indices[t]), b = at(cut.indices[t + 1]), c = at(cut.indices[t + 2]);
    EXPECT_GT(glm::cross(b - a, c - a).z, 0) << "triangle " << t / 3 << " turned away";
  }
  EXPECT_EQ(std::vector<uint32_t>(cut.indices.end() - 3, cut.indices.end()), (std::vector<uint32_t>{22, 0, 1}));

  // The pieces follow each other through the list, none wider than 4 or holding more than 6
  // triangles, each box holding its triangles; a strip's pieces are not joined across strips.
  uint32_t next = 0;
  for (const TrianglePiece& piece : cut.pieces) {
    EXPECT_EQ(piece.first, next);
    next += piece.count;
    EXPECT_LE(piece.count, 3u * 6);
    EXPECT_LE(piece.high.x - piece.low.x, 4.0f);
    EXPECT_LE(piece.high.y - piece.low.y, 1.0f) << "a piece joined two strips";
    for (uint32_t i = piece.first; i < piece.first + piece.count; ++i) {
      const glm::vec3 p(at(cut.indices[i]));
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, piece.low)) && glm::all(glm::lessThanEqual(p, piece.high)));
    }
  }
  EXPECT_EQ(next, cut.indices.size());
}

TEST(ModelCulling, ASlabKeepsThePiecesThatReachItInRangesOfNeighbours) {
  constexpr int kRows = 2, kColumns = 40;
  const std::vector<float> xyz = GridPoints(kRows, kColumns);
  const TrianglePieces cut = CutIntoPieces(GridStrips(kRows, kColumns), xyz.data(), 4.0f, 1000);
  // The band 10 <= x <= 12 across both strips: each strip's pieces over it, one range a strip.
  const std::vector<glm::dvec4> band = {{1, 0, 0, -10}, {-1, 0, 0, 12}};
  std::vector<IndexRange> ranges;
  cut.KeptRanges(band, glm::dvec3(0), ranges);
  ASSERT_EQ(ranges.size(), 2u);
  uint32_t kept = 0;
  for (const IndexRange& range : ranges) {
    kept += range.count;
    for (uint32_t i = range.first; i < range.first + range.count; i += 3) {
      float low = 1e9f, high = -1e9f;
      for (uint32_t k = i; k < i + 3; ++k) low = std::min(low, xyz[3 * cut.indices[k]]), high = std::max(high, xyz[3 * cut.indices[k]]);
      EXPECT_TRUE(high >= 10 - 4 && low <= 12 + 4) << "a triangle far from the band";
    }
  }
  EXPECT_EQ(kept, cut.KeptIndexCount(band, glm::dvec3(0)));
  EXPECT_LT(kept, cut.indices.size() / 3) << "most of the strips fall away";
  // Every triangle touching the band is kept.
  for (size_t t = 0; t < cut.indices.size(); t += 3) {
    float low = 1e9f, high = -1e9f;
    for (size_t k = t; k < t + 3; ++k) low = std::min(low, xyz[3 * cut.indices[k]]), high = std::max(high, xyz[3 * cut.indices[k]]);
    if (high < 10 || low > 12) continue;
    const bool in_range = std::any_of(ranges.begin(), ranges.end(), [&](const IndexRange& r) {
      return t >= r.first && t < r.first + r.count;
    });
    EXPECT_TRUE(in_range) << "triangle " << t / 3 << " touches the band but was left out";
  }

  // Widened by the displacement's reach the band keeps more; beyond the grid it keeps nothing;
  // without planes everything is one range.
  EXPECT_GT(cut.KeptIndexCount(band, glm::dvec3(8, 0, 0)), kept);
  EXPECT_EQ(cut.KeptIndexCount({{1, 0, 0, -50}}, glm::dvec3(0)), 0u);
  cut.KeptRanges({}, glm::dvec3(0), ranges);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].count, cut.indices.size());
}

// A 200 x 100 window with the window-sized projection: one unit a pixel, the origin at the lower
// left.
TEST(ModelCulling, TheWindowRectangleCoversTheProjectedBoxWithAPixelToSpare) {
  const glm::ivec4 viewport(0, 0, 200, 100);
  const glm::dmat4 ortho = glm::ortho(0.0, 200.0, 0.0, 100.0, -1024.0, 1024.0);
  // The rectangle holds the box's pixels with at most two to spare on a side, and stays inside.
  const struct {
    glm::dvec3 min, max;
    bool seen;
    int left, bottom, right, top;  // the box's pixels, clipped to the window
    const char* what;
  } cases[] = {
      {{10, 20, 0}, {30.5, 40, 5}, true, 10, 20, 31, 40, "inside"},
      {{-50, -50, 0}, {10, 10, 0}, true, 0, 0, 10, 10, "over the corner"},
      {{150, 90, 0}, {400, 300, 0}, true, 150, 90, 200, 100, "over the opposite corner"},
      {{300, 10, 0}, {400, 20, 0}, false, 0, 0, 0, 0, "right of the window"},
      {{10, -90, 0}, {20, -5, 0}, false, 0, 0, 0, 0, "below it"},
  };
  for (const auto& c : cases) {
    WindowRect rect;
    ASSERT_EQ(BoxWindowRect(c.min, c.max, ortho, viewport, rect), c.seen) << c.what;
    if (!c.seen) continue;
    EXPECT_LE(rect.x, c.left) << c.what;
    EXPECT_GE(rect.x, std::max(0, c.left - 2)) << c.what;
    EXPECT_LE(rect.y, c.bottom) << c.what;
    EXPECT_GE(rect.y, std::max(0, c.bottom - 2)) << c.what;
    EXPECT_GE(rect.x + rect.width, c.right) << c.what;
    EXPECT_LE(rect.x + rect.width, std::min(200, c.right + 2)) << c.what;
    EXPECT_GE(rect.y + rect.height, c.top) << c.what;
    EXPECT_LE(rect.y + rect.height, std::min(100, c.top + 2)) << c.what;
  }

  // Perspective: a box around the eye may cover anything.
  const glm::dmat4 perspective = glm::perspective(glm::radians(60.0), 2.0, 0.25, 4096.0);
  WindowRect rect;
  ASSERT_TRUE(BoxWindowRect({-1, -1, -1}, {1, 1, 1}, perspective, viewport, rect));
  EXPECT_EQ(rect.width, 200);
  EXPECT_EQ(rect.height, 100);
  ASSERT_TRUE(BoxWindowRect({-1, -1, -11}, {1, 1, -9}, perspective, viewport, rect));
  EXPECT_LT(rect.width, 200) << "a box in front of the eye covers only its part";
}

TEST(ModelCulling, TheDisplacementReachIsTheMassOfATenthOfTheVolumeWhileItInfiltrates) {
  DisplacementUniforms moved;
  moved.volumeSize = {100, 80, 10};
  moved.mass = -2;
  moved.infil = 0.5f;
  const glm::dvec3 reach = LargestDisplacement(moved);
  EXPECT_DOUBLE_EQ(reach.x, 20);
  EXPECT_DOUBLE_EQ(reach.y, 16);
  EXPECT_DOUBLE_EQ(reach.z, 2);
  moved.infil = 0;
  EXPECT_EQ(LargestDisplacement(moved), glm::dvec3(0)) << "nothing moves without infiltration";
}

}  // namespace
