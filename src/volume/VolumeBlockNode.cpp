/*
 * Divides a voxel grid into a tree of boxes, records the smallest and largest voxel of each, and
 * sends a sink the boxes that can hold values of an intensity window. A build fills the nodes from
 * the leaves up and replaces a child of one single value by a note in its parent. Classify then
 * marks the nodes for one window, and Draw relies on those marks, so it must come after. Box
 * bounds are fractions of the grid, 0..1 on each axis.
 */
#include "volume/VolumeBlockNode.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {
// Searches start with the minimum at this and the maximum at its negative. A node that scanned
// nothing keeps them, and Classify then finds it empty for an ordinary window.
constexpr float kLargest = std::numeric_limits<float>::max();

// The voxel range [start, end) a block scans along an axis of count voxels: its box with one
// voxel more on each side, held inside the grid.
void ScanRange(int32_t count, float lo, float hi, int32_t& start, int32_t& end) {
  auto clamp = [count](int64_t index) -> int32_t {
    if (index <= 0) return 0;
    return index >= count ? count : static_cast<int32_t>(index);
  };
  // With 256 voxels the box 0.25..0.5 scans 63 up to, not including, 129; its neighbour 0.5..0.75
  // starts at 127, so the two overlap.
  start = clamp(static_cast<int64_t>(static_cast<double>(count) * static_cast<double>(lo)) - 1);
  end = clamp(static_cast<int64_t>(static_cast<double>(count) * static_cast<double>(hi)) + 1);
}

// The leaf ranges, the node boxes and the boxes of pruned slots are all halved here; another
// rounding in one of them would make their bounds disagree.
float Midpoint(float lo, float hi) {
  return static_cast<float>((static_cast<double>(lo) + hi) / 2);
}

using VoxelRange = std::pair<int32_t, int32_t>;  // [first, end)

// The voxel ranges the leaves along one axis scan, in order: the same halvings of lo..hi as the
// build makes, depth times.
void AxisLeafRanges(int32_t count, float lo, float hi, int32_t depth, std::vector<VoxelRange>& out) {
  if (depth <= 0) {
    VoxelRange range;
    ScanRange(count, lo, hi, range.first, range.second);
    out.push_back(range);
    return;
  }
  const float mid = Midpoint(lo, hi);
  // The lower half goes first, which gives each range the number BuildNode computes on its way
  // down: at depth 2 the range 0.5..0.75 is number 2, reached by the upper half, then the lower (2
  // * 1 + 0).
  AxisLeafRanges(count, lo, mid, depth - 1, out);
  AxisLeafRanges(count, mid, hi, depth - 1, out);
}
}  // namespace

// The extremes of every leaf, computed before the tree is built and looked up by leaf position.
// BuildRoot keeps it just for the length of its build.
struct VolumeBlockNode::LeafExtremes {
  std::vector<VoxelRange> xs, ys, zs;
  std::vector<float> minimum, maximum;  // at (iz * ys.size() + iy) * xs.size() + ix

  std::size_t Index(int32_t ix, int32_t iy, int32_t iz) const {
    return (static_cast<std::size_t>(iz) * ys.size() + static_cast<std::size_t>(iy)) * xs.size() +
           static_cast<std::size_t>(ix);
  }

  // Min and max are separable: each row's leaf ranges first, then the rows of each leaf's y
  // range, then the slices of its z range. The grid is read once, in order, where each leaf
  // scanning its own box (one voxel wider on every side) would read most voxels twice or more.
  LeafExtremes(const VoxelGrid& grid, int32_t max_x, int32_t max_y, int32_t max_z) {
    AxisLeafRanges(grid.width, 0, 1, max_x, xs);
    AxisLeafRanges(grid.height, 0, 1, max_y, ys);
    AxisLeafRanges(grid.depth, 0, 1, max_z, zs);
    const std::size_t nx = xs.size(), ny = ys.size();
    const std::size_t width = static_cast<std::size_t>(grid.width);
    const std::size_t height = static_cast<std::size_t>(grid.height);
    // Per slice: each row's extremes over each x range, then each (y range, x range).
    std::vector<float> row_min(height * nx), row_max(height * nx);
    // Kept for all slices, because the widened z ranges overlap and one slice can serve two
    // leaves; the row buffers are reused for each slice.
    std::vector<float> plane_min(static_cast<std::size_t>(grid.depth) * ny * nx);
    std::vector<float> plane_max(plane_min.size());
    for (std::size_t z = 0; z < static_cast<std::size_t>(grid.depth); ++z) {
      for (std::size_t y = 0; y < height; ++y) {
        const float* row = grid.voxels + (z * height + y) * width;
        for (std::size_t ix = 0; ix < nx; ++ix) {
          float lowest = kLargest, highest = -kLargest;
          for (int32_t x = xs[ix].first; x < xs[ix].second; ++x) {
            // The running value stands first in std::min and std::max, so a NaN voxel fails the
            // comparison and is passed over.
            lowest = std::min(lowest, row[x]);
            highest = std::max(highest, row[x]);
          }
          row_min[y * nx + ix] = lowest;
          row_max[y * nx + ix] = highest;
        }
      }
      for (std::size_t iy = 0; iy < ny; ++iy) {
        float* lowest = &plane_min[(z * ny + iy) * nx];
        float* highest = &plane_max[(z * ny + iy) * nx];
        std::fill(lowest, lowest + nx, kLargest);
        std::fill(highest, highest + nx, -kLargest);
        for (int32_t y = ys[iy].first; y < ys[iy].second; ++y)
          for (std::size_t ix = 0; ix < nx; ++ix) {
            lowest[ix] = std::min(lowest[ix], row_min[static_cast<std::size_t>(y) * nx + ix]);
            highest[ix] = std::max(highest[ix], row_max[static_cast<std::size_t>(y) * nx + ix]);
          }
      }
    }
    minimum.assign(zs.size() * ny * nx, kLargest);
    maximum.assign(minimum.size(), -kLargest);
    for (std::size_t iz = 0; iz < zs.size(); ++iz)
      for (int32_t z = zs[iz].first; z < zs[iz].second; ++z)
        for (std::size_t i = 0; i < ny * nx; ++i) {
          const std::size_t at = iz * ny * nx + i;
          const std::size_t from = static_cast<std::size_t>(z) * ny * nx + i;
          minimum[at] = std::min(minimum[at], plane_min[from]);
          maximum[at] = std::max(maximum[at], plane_max[from]);
        }
  }
};

// How often an axis can be halved with leaves at least leaf_width voxels wide: 256 voxels and a
// width of 32 give the quotients 8, 4, 2, 1, so four rounds and depth 3. A count below the width
// gives -1, which the builds raise to 1. The width must not be 0.
int32_t BlockTreeDepth(int32_t count, int32_t leaf_width) {
  int32_t quotient = count / leaf_width;
  int32_t halvings = 0;
  while (quotient > 0) {
    quotient /= 2;
    ++halvings;
  }
  return halvings - 1;
}

void VolumeBlockNode::BuildRoot(const VoxelGrid& grid, int32_t max_x, int32_t max_y,
                                int32_t max_z) {
  if (grid.voxels == nullptr || grid.width <= 0 || grid.height <= 0 || grid.depth <= 0)
    return Build(grid, max_x, max_y, max_z, 0, 1, 0, 1, 0, 1, 0, 0, 0);
  // Raised here as well as in BuildNode, since the leaf table must have as many positions per axis
  // as the tree will reach.
  max_x = std::max(max_x, 1);
  max_y = std::max(max_y, 1);
  max_z = std::max(max_z, 1);
  const LeafExtremes leaves(grid, max_x, max_y, max_z);
  BuildNode(grid, max_x, max_y, max_z, 0, 1, 0, 1, 0, 1, 0, 0, 0, &leaves, 0, 0, 0);
}

void VolumeBlockNode::Build(const VoxelGrid& grid, int32_t max_x, int32_t max_y, int32_t max_z,
                            float x0, float x1, float y0, float y1, float z0, float z1, int32_t ux,
                            int32_t uy, int32_t uz) {
  BuildNode(grid, max_x, max_y, max_z, x0, x1, y0, y1, z0, z1, ux, uy, uz, nullptr, 0, 0, 0);
}

void VolumeBlockNode::BuildNode(const VoxelGrid& grid, int32_t max_x, int32_t max_y,
                                int32_t max_z, float x0, float x1, float y0, float y1, float z0,
                                float z1, int32_t ux, int32_t uy, int32_t uz,
                                const LeafExtremes* leaves, int32_t ix, int32_t iy, int32_t iz) {
  lower_[0] = x0, lower_[1] = y0, lower_[2] = z0;
  upper_[0] = x1, upper_[1] = y1, upper_[2] = z1;
  minimum_ = kLargest;
  maximum_ = -kLargest;
  max_x = std::max(max_x, 1);
  max_y = std::max(max_y, 1);
  max_z = std::max(max_z, 1);
  // Equality ends the recursion, so the depths a build starts with must not be above the maxima.
  leaf_ = ux == max_x && uy == max_y && uz == max_z;
  split_axes_ = pruned_mask_ = pruned_in_window_ = 0;
  if (leaf_) {
    if (leaves == nullptr) return ScanVoxels(grid);
    const std::size_t at = leaves->Index(ix, iy, iz);
    minimum_ = leaves->minimum[at];
    maximum_ = leaves->maximum[at];
    return;
  }

  // Each axis below its maximum depth splits into halves lo..mid and mid..hi; another keeps its
  // whole range as half 0.
  struct Halves {
    float bounds[2][2];
    int count;
    int next_depth;
  };
  auto halves = [](float lo, float hi, int32_t depth, int32_t maximum) {
    // An axis at full depth has count 1, and the loops below do not read its second pair. With
    // maxima 3, 1 and 1 the nodes below the first level split along x alone.
    if (depth >= maximum) return Halves{{{lo, hi}, {lo, hi}}, 1, depth};
    const float mid = Midpoint(lo, hi);
    return Halves{{{lo, mid}, {mid, hi}}, 2, depth + 1};
  };
  const Halves hx = halves(x0, x1, ux, max_x), hy = halves(y0, y1, uy, max_y),
               hz = halves(z0, z1, uz, max_z);
  // SlotCorners needs these bits to find the box of a pruned slot, whose node is gone.
  split_axes_ = static_cast<uint8_t>((hx.count == 2 ? 1 : 0) | (hy.count == 2 ? 2 : 0) |
                                     (hz.count == 2 ? 4 : 0));
  for (int z = 0; z < hz.count; ++z) {
    for (int y = 0; y < hy.count; ++y) {
      for (int x = 0; x < hx.count; ++x) {
        std::unique_ptr<VolumeBlockNode>& child = children_[4 * z + 2 * y + x];
        if (!child) child = std::make_unique<VolumeBlockNode>();
        // A split axis doubles the leaf position and adds the half taken.
        child->BuildNode(grid, max_x, max_y, max_z, hx.bounds[x][0], hx.bounds[x][1],
                         hy.bounds[y][0], hy.bounds[y][1], hz.bounds[z][0], hz.bounds[z][1],
                         hx.next_depth, hy.next_depth, hz.next_depth, leaves,
                         hx.count == 2 ? 2 * ix + x : ix, hy.count == 2 ? 2 * iy + y : iy,
                         hz.count == 2 ? 2 * iz + z : iz);
      }
    }
  }
  for (int index = 0; index < 8; ++index) {
    std::unique_ptr<VolumeBlockNode>& child = children_[index];
    if (!child) continue;
    minimum_ = std::min(minimum_, child->minimum_);
    maximum_ = std::max(maximum_, child->maximum_);
    // Uniform regions close from below: when all children hold the same value, the node has equal
    // extremes too and its own parent prunes it in turn. The value must be copied before the reset
    // frees the child.
    if (child->minimum_ ==
        child->maximum_) {  // one value only: the parent keeps the value and the box
      pruned_mask_ = static_cast<uint8_t>(pruned_mask_ | 1 << index);
      pruned_value_[index] = child->minimum_;
      child.reset();
    }
  }
  // With every child pruned the node counts as a leaf, even if their values differ: slots of 0 and
  // 5 leave a leaf with the range 0..5, drawn as one box.
  leaf_ = std::none_of(std::begin(children_), std::end(children_),
                       [](const auto& child) { return bool(child); });
}

// Needs the box and the start extremes that BuildNode sets first.
void VolumeBlockNode::ScanVoxels(const VoxelGrid& grid) {
  if (grid.voxels == nullptr) return;
  int32_t x_start, x_end, y_start, y_end, z_start, z_end;
  ScanRange(grid.width, lower_[0], upper_[0], x_start, x_end);
  ScanRange(grid.height, lower_[1], upper_[1], y_start, y_end);
  ScanRange(grid.depth, lower_[2], upper_[2], z_start, z_end);
  float lowest = minimum_, highest = maximum_;
  for (int32_t z = z_start; z < z_end; ++z) {
    for (int32_t y = y_start; y < y_end; ++y) {
      // The cast makes the whole product std::size_t; 2048 voxels on each axis come to about 8.6
      // billion, too many for int32_t.
      const float* row = grid.voxels + (static_cast<std::size_t>(z) * grid.height + y) * grid.width;
      for (int32_t x = x_start; x < x_end; ++x) {
        lowest = std::min(lowest, row[x]);
        highest = std::max(highest, row[x]);
      }
    }
  }
  minimum_ = lowest;
  maximum_ = highest;
}

void VolumeBlockNode::Classify(int32_t budget, float lower, float upper) {
  // The window includes both its bounds: a node of 2..4 still meets a window that begins at 4.
  empty_ = static_cast<double>(lower) > maximum_ || static_cast<double>(minimum_) > upper;
  // Nodes below the budget are not visited and keep the marks of an earlier call, so Draw must not
  // go deeper than Classify went.
  if (leaf_ || empty_ || budget <= 0) return;
  pruned_in_window_ = 0;
  for (int index = 0; index < 8; ++index) {
    if (children_[index]) children_[index]->Classify(budget - 1, lower, upper);
    const double value = pruned_value_[index];
    if (IsPruned(index) && !(lower > value || value > upper))
      pruned_in_window_ = static_cast<uint8_t>(pruned_in_window_ | 1 << index);
  }
  // A pruned slot counts as a leaf child: covered when its value lies in the window.
  covered_ = pruned_in_window_ == pruned_mask_;
  // Covered means that this one box can stand for all the boxes below it. One child that is
  // neither a leaf meeting the window nor covered itself rules that out.
  for (const std::unique_ptr<VolumeBlockNode>& child : children_) {
    if (!covered_) break;
    if (child && !((!child->empty_ && child->leaf_) || child->covered_)) covered_ = false;
  }
}

void VolumeBlockNode::Draw(int32_t budget, BlockBoxSink& sink) const {
  if (empty_) return;
  // A budget of 0 draws the node whole, so a budget of 1 at the root goes no further than its
  // children. Boxes reach the sink in slot order, not by distance.
  if (!covered_ && !leaf_ && budget != 0) {
    for (int index = 0; index < 8; ++index) {
      if (children_[index]) {
        children_[index]->Draw(budget - 1, sink);
      } else if (pruned_in_window_ >> index & 1) {
        BlockCorners box;
        SlotCorners(index, box);
        sink.AddBox(box);
      }
    }
    return;
  }
  BlockCorners box;
  Corners(box);
  sink.AddBox(box);
}

void VolumeBlockNode::Corners(BlockCorners& corners) const {
  // Bits 0, 1 and 2 of the corner number pick the upper bound on x, y and z: corner 5 is upper x,
  // lower y, upper z.
  for (int c = 0; c < 8; ++c)
    for (int axis = 0; axis < 3; ++axis)
      corners[c][axis] = (c >> axis & 1) != 0 ? upper_[axis] : lower_[axis];
}

void VolumeBlockNode::SlotCorners(int index, BlockCorners& box) const {
  float bounds[3][2];
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = lower_[axis], hi = upper_[axis];
    const int half = index >> axis & 1;
    // In a 0..1 box split along x and z, slot 4 is 0..0.5 on x, all of y, and 0.5..1 on z.
    if ((split_axes_ >> axis & 1) == 0) {
      bounds[axis][0] = lo;
      bounds[axis][1] = hi;
    } else {
      const float mid = Midpoint(lo, hi);
      bounds[axis][0] = half == 0 ? lo : mid;
      bounds[axis][1] = half == 0 ? mid : hi;
    }
  }
  for (int c = 0; c < 8; ++c)
    for (int axis = 0; axis < 3; ++axis) box[c][axis] = bounds[axis][c >> axis & 1];
}

// Dropping a child frees its whole subtree. The box and the extremes stay as they were until the
// next build.
void VolumeBlockNode::Clear() {
  for (std::unique_ptr<VolumeBlockNode>& child : children_) child.reset();
  leaf_ = true;
  split_axes_ = pruned_mask_ = pruned_in_window_ = 0;
}
