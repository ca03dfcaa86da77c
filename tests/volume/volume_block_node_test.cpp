#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fake_volume_graphics.h"
#include "phantoms/Phantoms.h"
#include "volume/VolumeBlockNode.h"

namespace volume_block_node_test {

namespace {
VoxelGrid GridOf(const phantoms::PhantomVolume& volume) {
  return {volume.voxels.data(), volume.width, volume.height, volume.depth};
}

bool Contains(const Box& box, float x, float y, float z) {
  return box.lo[0] <= x && x <= box.hi[0] && box.lo[1] <= y && y <= box.hi[1] && box.lo[2] <= z &&
         z <= box.hi[2];
}

void ForEachLeaf(const VolumeBlockNode& node,
                 const std::function<void(const VolumeBlockNode&)>& visit) {
  if (node.IsLeaf()) {
    visit(node);
    return;
  }
  for (int i = 0; i < 8; ++i)
    if (node.Child(i) != nullptr) ForEachLeaf(*node.Child(i), visit);
}

TEST(BlockTreeDepth, FromVoxelCountAndLeafWidth) {
  const struct {
    int32_t count, width, depth;
  } cases[] = {{512, 8, 6}, {200, 4, 5}, {256, 8, 5}, {7, 8, -1},
               {3, 4, -1},  {8, 8, 0},   {16, 8, 1},  {0, 8, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(BlockTreeDepth(c.count, c.width), c.depth) << c.count << "/" << c.width;
}

TEST(BlockTree, ConstantVolumeIsPrunedToOneLeafBox) {
  const phantoms::PhantomVolume volume = phantoms::Constant(32, 32, 16, 0.5f);
  VolumeBlockNode root;
  root.BuildRoot(GridOf(volume), 2, 2, 2);
  EXPECT_TRUE(root.IsLeaf());
  EXPECT_EQ(root.Minimum(), 0.5f);
  EXPECT_EQ(root.Maximum(), 0.5f);
  const struct {
    float threshold;
    std::size_t boxes;
  } cases[] = {{0.0f, 1}, {0.5f, 1}, {0.6f, 0}};
  for (const auto& c : cases) {
    root.Classify(5, c.threshold, 1.0f);
    BoxCollector boxes;
    root.Draw(5, boxes);
    ASSERT_EQ(boxes.boxes.size(), c.boxes) << "threshold " << c.threshold;
    if (c.boxes == 1) {
      EXPECT_EQ(boxes.boxes[0].lo[0], 0.0f);
      EXPECT_EQ(boxes.boxes[0].hi[2], 1.0f);
    }
  }
}

TEST(BlockTree, SingleVoxelImageWithDepthOne) {
  const float one = 1.0f;
  VolumeBlockNode root;
  root.BuildRoot(VoxelGrid{&one, 1, 1, 1}, 1, 1, 1);
  EXPECT_TRUE(root.IsLeaf());
  EXPECT_EQ(root.Minimum(), 1.0f);
  EXPECT_EQ(root.Maximum(), 1.0f);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(root.IsPruned(i)) << i;
}

TEST(BlockTree, ThresholdAboveTheMaximumLeavesNoGeometry) {
  const phantoms::PhantomVolume volume = phantoms::SmoothSphere(32, 32, 16);
  VolumeBlockNode root;
  root.BuildRoot(GridOf(volume), 2, 2, 2);
  root.Classify(5, root.Maximum() + 0.01f, 1.0f);
  EXPECT_TRUE(root.IsEmpty());
  BoxCollector boxes;
  root.Draw(5, boxes);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(BlockTree, UniformBlocksArePrunedWhereTheyHoldOneValue) {
  phantoms::PhantomVolume volume = phantoms::Constant(32, 32, 16, 0.0f);
  volume.voxels[0] = 1.0f;  // one voxel in the corner of slot 0
  VolumeBlockNode root;
  root.BuildRoot(GridOf(volume), 2, 2, 2);
  EXPECT_FALSE(root.IsLeaf());
  ASSERT_NE(root.Child(0), nullptr);
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(root.IsPruned(i) && root.Child(i) == nullptr) << i;
  EXPECT_EQ(root.Maximum(), 1.0f);
}

// Every voxel whose value lies in the window must lie inside a drawn box, also where a block of
// one value only was pruned beside blocks drawn one by one.
TEST(BlockTree, BlockListCoversEveryVoxelInTheWindow) {
  phantoms::PhantomVolume volume = phantoms::SmoothSphere(64, 64, 32);
  for (int32_t z = 0; z < volume.depth; ++z)
    for (int32_t y = 0; y < volume.height; ++y)
      for (int32_t x = 0; x < 20; ++x)
        volume.voxels[(static_cast<std::size_t>(z) * 64 + y) * 64 + x] = 0.5f;
  VolumeBlockNode root;
  root.BuildRoot(GridOf(volume), BlockTreeDepth(64, 8), BlockTreeDepth(64, 8),
                 BlockTreeDepth(32, 4));
  for (const float threshold : {0.05f, 0.3f, 0.6f}) {
    root.Classify(5, threshold, 1.0f);
    BoxCollector boxes;
    root.Draw(5, boxes);
    int missed = 0;
    for (int32_t z = 0; z < volume.depth; ++z)
      for (int32_t y = 0; y < volume.height; ++y)
        for (int32_t x = 0; x < volume.width; ++x) {
          if (volume.At(x, y, z) < threshold) continue;
          const float u = (x + 0.5f) / volume.width, v = (y + 0.5f) / volume.height,
                      w = (z + 0.5f) / volume.depth;
          bool inside = false;
          for (const Box& box : boxes.boxes) inside = inside || Contains(box, u, v, w);
          missed += inside ? 0 : 1;
        }
    EXPECT_EQ(missed, 0) << "threshold " << threshold;
    // The sphere is far smaller than the volume: the list must skip space, not draw one big box.
    EXPECT_GT(boxes.boxes.size(), 1u) << "threshold " << threshold;
  }
}

// 256 wide and 512 high: x stops splitting one level before y; below that nodes split along y
// only (slots 0 and 2), and the leaves still tile the whole volume.
TEST(BlockTree, NarrowAxisStopsSplittingFirstWithoutGaps) {
  const phantoms::PhantomVolume volume = phantoms::Noise(256, 512, 8);
  VolumeBlockNode root;
  root.BuildRoot(GridOf(volume), BlockTreeDepth(256, 8), BlockTreeDepth(512, 8),
                 BlockTreeDepth(8, 4));
  const VolumeBlockNode* node = &root;
  for (int level = 0; level < 5; ++level) node = node->Child(0);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node->Child(0), nullptr);
  EXPECT_NE(node->Child(2), nullptr);
  for (const int x_half_1 : {1, 3, 5, 7}) EXPECT_EQ(node->Child(x_half_1), nullptr);
  EXPECT_TRUE(node->Child(0)->IsLeaf());

  int leaves = 0;
  double covered = 0;
  ForEachLeaf(root, [&](const VolumeBlockNode& leaf) {
    ++leaves;
    const float *lo = leaf.Lower(), *hi = leaf.Upper();
    covered += double(hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
  });
  EXPECT_EQ(leaves, 32 * 64 * 2);
  EXPECT_NEAR(covered, 1.0, 1e-9);
}

TEST(BlockTree, LeafScanStartsAtZeroAndEndsAtTheLastVoxel) {
  // Values rise along x; the leaf at x 0..0.5 must see voxel 0, the one at 0.5..1 the last voxel.
  phantoms::PhantomVolume volume = phantoms::Ramp(16, 1, 1);
  VolumeBlockNode root;
  root.BuildRoot(GridOf(volume), 1, 1, 1);
  ASSERT_NE(root.Child(0), nullptr);
  ASSERT_NE(root.Child(1), nullptr);
  EXPECT_EQ(root.Child(0)->Minimum(), 0.0f);
  EXPECT_EQ(root.Child(0)->Maximum(), 8.0f);  // one voxel of margin past the half
  EXPECT_EQ(root.Child(1)->Minimum(), 7.0f);
  EXPECT_EQ(root.Child(1)->Maximum(), 15.0f);
}

// Every node of a and b alike: box, extremes, leaf flag, pruned slots and children.
void ExpectSameTree(const VolumeBlockNode& a, const VolumeBlockNode& b, const std::string& where) {
  ASSERT_EQ(a.IsLeaf(), b.IsLeaf()) << where;
  ASSERT_EQ(a.Minimum(), b.Minimum()) << where;
  ASSERT_EQ(a.Maximum(), b.Maximum()) << where;
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_EQ(a.Lower()[axis], b.Lower()[axis]) << where;
    ASSERT_EQ(a.Upper()[axis], b.Upper()[axis]) << where;
  }
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(a.IsPruned(i), b.IsPruned(i)) << where << "/" << i;
    ASSERT_EQ(a.Child(i) == nullptr, b.Child(i) == nullptr) << where << "/" << i;
    if (a.Child(i) != nullptr) ExpectSameTree(*a.Child(i), *b.Child(i), where + "/" + std::to_string(i));
  }
}

TEST(BlockTree, RootBuiltInOnePassEqualsEveryLeafScanningItsOwnBox) {
  // Sizes that halve evenly and sizes that do not (leaf boxes off the voxel grid, an axis
  // narrower than a leaf), a noisy grid with a NaN, and a smooth one with pruned blocks.
  phantoms::PhantomVolume noise = phantoms::Noise(37, 20, 11, 7);
  noise.voxels[5 + (3 + 4 * 20) * 37] = std::numeric_limits<float>::quiet_NaN();
  const phantoms::PhantomVolume grids[] = {phantoms::SmoothSphere(64, 48, 40), noise,
                                           phantoms::Ramp(5, 9, 3), phantoms::Constant(8, 8, 4, 2.5f)};
  for (const auto& grid : grids) {
    const int32_t mx = BlockTreeDepth(grid.width, 8), my = BlockTreeDepth(grid.height, 8),
                  mz = BlockTreeDepth(grid.depth, 4);
    VolumeBlockNode one_pass, scanned;
    one_pass.BuildRoot(GridOf(grid), mx, my, mz);
    scanned.Build(GridOf(grid), mx, my, mz, 0, 1, 0, 1, 0, 1, 0, 0, 0);
    ExpectSameTree(one_pass, scanned,
                   std::to_string(grid.width) + "x" + std::to_string(grid.height) + "x" +
                       std::to_string(grid.depth));
  }
}
}  // namespace

}  // namespace volume_block_node_test
