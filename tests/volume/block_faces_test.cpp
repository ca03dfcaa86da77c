#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "volume/BlockFaces.h"

namespace {

struct Bounds {
  float lo[3], hi[3];
};

std::vector<BlockFace> FacesOf(const std::vector<Bounds>& boxes) {
  BlockFaceCollector collector;
  for (const Bounds& b : boxes) {
    BlockCorners corners;
    for (int c = 0; c < 8; ++c)
      for (int axis = 0; axis < 3; ++axis)
        corners[c][axis] = (c >> axis & 1) != 0 ? b.hi[axis] : b.lo[axis];
    collector.AddBox(corners);
  }
  return collector.faces;
}

// The unit cube cut into its eight octants.
std::vector<Bounds> Octants() {
  std::vector<Bounds> boxes;
  for (int k = 0; k < 8; ++k) {
    Bounds b{};
    for (int axis = 0; axis < 3; ++axis) {
      b.lo[axis] = (k >> axis & 1) != 0 ? 0.5f : 0.0f;
      b.hi[axis] = b.lo[axis] + 0.5f;
    }
    boxes.push_back(b);
  }
  return boxes;
}

// Whether a face lies in that plane (every corner on it).
bool InPlane(const BlockFace& face, int axis, float value) {
  return std::all_of(std::begin(face.corners), std::end(face.corners),
                     [&](const float(&corner)[3]) { return corner[axis] == value; });
}

TEST(BlockFaces, EachBoxGivesItsSixFacesWithAxisAndSide) {
  const std::vector<BlockFace> faces = FacesOf({{{0, 0, 0}, {0.5f, 0.25f, 1}}});
  ASSERT_EQ(faces.size(), 6u);
  for (const BlockFace& face : faces) {
    const float plane = face.upper ? (face.axis == 0 ? 0.5f : face.axis == 1 ? 0.25f : 1.0f) : 0;
    EXPECT_TRUE(InPlane(face, face.axis, plane)) << "axis " << face.axis << " upper " << face.upper;
  }
}

TEST(BlockFaces, OnlyFacesSharedWholeByBoxesOnBothSidesGo) {
  const struct {
    const char* what;
    std::vector<Bounds> boxes;
    std::size_t outer;
    int shared_axis;  // no outer face may lie in the plane at 0.5 of this axis; -1 none
  } cases[] = {
      {"one box", {{{0, 0, 0}, {1, 1, 1}}}, 6, -1},
      {"two halves along x", {{{0, 0, 0}, {0.5f, 1, 1}}, {{0.5f, 0, 0}, {1, 1, 1}}}, 10, 0},
      {"two halves along z", {{{0, 0, 0}, {1, 1, 0.5f}}, {{0, 0, 0.5f}, {1, 1, 1}}}, 10, 2},
      // The touching faces differ in extent: both stay (each shows where the other does not).
      {"a smaller box beside a larger one",
       {{{0, 0, 0}, {0.5f, 1, 1}}, {{0.5f, 0, 0}, {1, 0.5f, 1}}},
       12,
       -1},
      {"apart", {{{0, 0, 0}, {0.25f, 1, 1}}, {{0.5f, 0, 0}, {1, 1, 1}}}, 12, -1},
      {"eight octants", Octants(), 24, 1},
  };
  for (const auto& c : cases) {
    const std::vector<BlockFace> outer = OuterFaces(FacesOf(c.boxes));
    EXPECT_EQ(outer.size(), c.outer) << c.what;
    if (c.shared_axis >= 0)
      for (const BlockFace& face : outer)
        EXPECT_FALSE(InPlane(face, c.shared_axis, 0.5f)) << c.what;
  }
}

}  // namespace
