/*
 * Checks the corner and index lists built for the boxes of a volume. Hand-written boxes go through
 * ListOf, and FacesOfList turns the indices back into corner coordinates for InPlane to test. The
 * indices hold all the faces first and the outer faces after them, which is why the outer faces
 * are read from face_count on. The last test takes its boxes from a voxel tree and compares the
 * list with the faces collected one by one from that tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "volume/BlockFaces.h"
#include "volume/block_faces_reference.h"

namespace {

struct Bounds {
  float lo[3], hi[3];
};

// Bit 0 of the corner number picks low or high x, bit 1 y and bit 2 z: corner 5 (binary 101) has
// high x, low y and high z.
BlockListFaces ListOf(const std::vector<Bounds>& boxes) {
  BlockListBuilder builder;
  for (const Bounds& b : boxes) {
    BlockCorners corners;
    for (int c = 0; c < 8; ++c)
      for (int axis = 0; axis < 3; ++axis)
        corners[c][axis] = (c >> axis & 1) != 0 ? b.hi[axis] : b.lo[axis];
    builder.AddBox(corners);
  }
  return builder.Finish();
}

// The unit cube cut into its eight octants.
std::vector<Bounds> Octants() {
  std::vector<Bounds> boxes;
  for (int k = 0; k < 8; ++k) {
    Bounds b{};
    for (int axis = 0; axis < 3; ++axis) {
      // Octant 3 (binary 011) runs from (0.5, 0.5, 0) to (1, 1, 0.5). Halves are exact in a float,
      // so the touching faces of neighbours compare equal.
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

TEST(BlockFaces, EachBoxGivesItsSixFacesInDrawingOrder) {
  const BlockListFaces list = ListOf({{{0, 0, 0}, {0.5f, 0.25f, 1}}});
  // Reading six faces back takes 24 indices, so a wrong count has to stop the test here.
  ASSERT_EQ(list.face_count, 6);
  EXPECT_EQ(list.corners.size(), 8u * 3);
  // kBoxFaces: z low, z high, y high, y low, x low, x high.
  const struct {
    int axis;
    float plane;
  } planes[6] = {{2, 0}, {2, 1}, {1, 0.25f}, {1, 0}, {0, 0}, {0, 0.5f}};
  const std::vector<BlockFace> faces = FacesOfList(list, 0, 6);
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(InPlane(faces[f], planes[f].axis, planes[f].plane)) << f;
}

TEST(BlockFaces, OnlyFacesSharedWholeByBoxesOnBothSidesGo) {
  // Two boxes have 12 faces; halves that touch lose the pair between them, which leaves 10. Each
  // octant has three of its six faces inside the cube, so 48 - 24 = 24 stay.
  const struct {
    const char* what;
    std::vector<Bounds> boxes;
    int outer;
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
    const BlockListFaces list = ListOf(c.boxes);
    EXPECT_EQ(list.outer_face_count, c.outer) << c.what;
    if (c.shared_axis >= 0)
      for (const BlockFace& face : FacesOfList(list, list.face_count, list.outer_face_count))
        EXPECT_FALSE(InPlane(face, c.shared_axis, 0.5f)) << c.what;
  }
}

TEST(BlockFaces, TheListsIndicesGiveBackEveryFaceThenTheOuterFacesCornerForCorner) {
  // A ball of high values in a 16^3 grid: boxes of several sizes sharing corners and faces.
  constexpr int kSide = 16;
  std::vector<float> voxels;
  for (int z = 0; z < kSide; ++z)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        voxels.push_back((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) + (z - 7.5) * (z - 7.5) < 36
                             ? 1.0f
                             : 0.0f);
  VolumeBlockNode tree;
  tree.BuildRoot(VoxelGrid{voxels.data(), kSide, kSide, kSide}, 2, 2, 2);
  tree.Classify(5, 0.5f, 1.0f);
  // Classify, Draw and BlockListFacesOf are all given the same 5, so that the collected faces and
  // the list describe the same boxes.
  BlockFaceCollector collector;
  tree.Draw(5, collector);
  std::vector<BlockFace> expected = collector.faces;
  const std::vector<BlockFace> outer = OuterFaces(expected);
  expected.insert(expected.end(), outer.begin(), outer.end());
  // With no face shared, or none left over, the comparison below would say nothing about how
  // shared faces are dropped.
  ASSERT_GT(outer.size(), 0u);
  ASSERT_LT(outer.size(), collector.faces.size());

  const BlockListFaces list = BlockListFacesOf(tree, 5);
  EXPECT_EQ(list.face_count, static_cast<int32_t>(collector.faces.size()));
  EXPECT_EQ(list.outer_face_count, static_cast<int32_t>(outer.size()));
  ASSERT_EQ(list.indices.size(), expected.size() * 4);
  ASSERT_EQ(list.corners.size() % 3, 0u);
  const size_t corner_count = list.corners.size() / 3;
  // FacesOfList looks corners up without a bounds check, so every index must be known to be in
  // range before it runs.
  ASSERT_TRUE(std::all_of(list.indices.begin(), list.indices.end(),
                          [&](uint32_t index) { return index < corner_count; }));
  const std::vector<BlockFace> read = FacesOfList(list, 0, expected.size());
  int wrong = 0;
  for (size_t f = 0; f < expected.size(); ++f)
    for (size_t k = 0; k < 4; ++k)
      for (size_t axis = 0; axis < 3; ++axis)
        if (read[f].corners[k][axis] != expected[f].corners[k][axis]) ++wrong;
  EXPECT_EQ(wrong, 0);
  // Each corner once.
  std::vector<std::vector<float>> distinct;
  // Sorting puts equal corners next to each other, so adjacent_find reaches the end when no corner
  // is stored twice.
  for (size_t c = 0; c < corner_count; ++c)
    distinct.push_back({list.corners[c * 3], list.corners[c * 3 + 1], list.corners[c * 3 + 2]});
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end());
}

}  // namespace
