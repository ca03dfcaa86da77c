// volume/VolumeBlockNode.h
// A tree of axis-aligned blocks over a voxel grid with the smallest and largest value of each
// block. Classify marks the blocks whose values miss a value window; Draw emits one box per block
// to draw, so the ray caster's proxy geometry (the block list) skips empty space. Blocks of one
// value only are pruned at build time: their subtree goes, their box and value stay with the
// parent, so that a pruned block inside the window is still drawn when its siblings are drawn
// one by one (no gaps in the block list).
//
// The root lives inside its volume; every other node is owned by its parent. The emitted boxes
// become the block list (BlockListFacesOf, then VolumeGraphics::RecordBlockList). No lock: one
// thread at a time, under the volume lock: the GL thread, or during an upload the upload's
// helper thread (build, classify, draw) while the GL thread waits for the driver.
#pragma once

#include <cstdint>
#include <memory>

// A voxel grid: value of (x, y, z) at x + (y + z * height) * width.
struct VoxelGrid {
  const float* voxels = nullptr;
  int32_t width = 0, height = 0, depth = 0;
};

// The eight corners in texture coordinates: c0 (x0,y0,z0), c1 (x1,y0,z0), c2 (x0,y1,z0),
// c3 (x1,y1,z0), c4 (x0,y0,z1), c5 (x1,y0,z1), c6 (x0,y1,z1), c7 (x1,y1,z1).
using BlockCorners = float[8][3];
// The six faces of a box as quads of corner indices, in drawing order.
constexpr int kBoxFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {2, 6, 7, 3},
                                 {0, 1, 5, 4}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// Receives the boxes of Draw; the GL side draws each as six quads of kBoxFaces, with each vertex
// coloured by its own position.
class BlockBoxSink {
 public:
  virtual ~BlockBoxSink() = default;
  virtual void AddBox(const BlockCorners& corners) = 0;
};

class VolumeBlockNode {
 public:
  VolumeBlockNode() = default;
  VolumeBlockNode(const VolumeBlockNode&) = delete;
  VolumeBlockNode& operator=(const VolumeBlockNode&) = delete;

  // Builds this node over the box [x0,x1] x [y0,y1] x [z0,z1] (texture coordinates) at depths
  // (ux, uy, uz); an axis splits while its depth is below its maximum (a maximum below 1 counts
  // as 1). Leaves scan their voxels with a one-voxel margin on each side.
  void Build(const VoxelGrid& grid, int32_t max_x, int32_t max_y, int32_t max_z, float x0, float x1,
             float y0, float y1, float z0, float z1, int32_t ux, int32_t uy, int32_t uz);
  // Builds the root over the whole grid (box 0..1, depths 0). The leaves' values come from one
  // pass over the grid, the same values their own scans would find.
  void BuildRoot(const VoxelGrid& grid, int32_t max_x, int32_t max_y, int32_t max_z);
  // Marks blocks whose values miss [lower, upper] as empty and inner nodes whose children can be
  // drawn as one box as covered, at most budget levels down.
  void Classify(int32_t budget, float lower, float upper);
  // Emits the boxes to draw, at most budget levels down.
  void Draw(int32_t budget, BlockBoxSink& sink) const;
  // Deletes every child.
  void Clear();

  bool IsLeaf() const { return leaf_; }
  bool IsEmpty() const { return empty_; }
  bool IsCovered() const { return covered_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  // The node's box: its bounds on each axis (texture coordinates).
  const float* Lower() const { return lower_; }
  const float* Upper() const { return upper_; }
  // The box's eight corners: corner c takes the upper bound on axis a where bit a of c is set.
  void Corners(BlockCorners& corners) const;
  const VolumeBlockNode* Child(int index) const { return children_[index].get(); }
  bool IsPruned(int index) const { return (pruned_mask_ >> index & 1) != 0; }

 private:
  struct LeafExtremes;  // every leaf's smallest and largest value, by leaf position
  // Build, taking a leaf's values from leaves (when not null) at leaf position (ix, iy, iz)
  // instead of scanning the grid.
  void BuildNode(const VoxelGrid& grid, int32_t max_x, int32_t max_y, int32_t max_z, float x0,
                 float x1, float y0, float y1, float z0, float z1, int32_t ux, int32_t uy,
                 int32_t uz, const LeafExtremes* leaves, int32_t ix, int32_t iy, int32_t iz);
  void ScanVoxels(const VoxelGrid& grid);
  // The box of child slot index, from this node's box and the axes it splits.
  void SlotCorners(int index, BlockCorners& corners) const;

  std::unique_ptr<VolumeBlockNode> children_[8];
  // Bounds, not the eight corners, and the flags side by side: a volume's tree holds some
  // hundred thousand nodes, each made on every upload.
  float lower_[3] = {};
  float upper_[3] = {};
  float minimum_ = 0;
  float maximum_ = 0;
  bool leaf_ = true;
  bool empty_ = false;
  bool covered_ = false;
  uint8_t split_axes_ = 0;        // bit 0 x, bit 1 y, bit 2 z
  uint8_t pruned_mask_ = 0;       // slots whose block held one value only
  uint8_t pruned_in_window_ = 0;  // of those, the ones whose value the last Classify kept
  float pruned_value_[8] = {};
};

// The maximum split depth of an axis from its voxel count and leaf width (8 for x and y, 4 for
// z): how often count / width can be halved before it reaches 0, minus 1. 512 / 8 gives 6,
// 200 / 4 gives 5, 7 / 8 gives -1 (which the build raises to 1).
int32_t BlockTreeDepth(int32_t count, int32_t leaf_width);
