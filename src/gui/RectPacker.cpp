// gui/RectPacker.cpp
#include "gui/RectPacker.h"

#include <algorithm>

namespace {
// Free pixels kept to the right of and below each box, at the bin's edge too.
constexpr int32_t kGap = 1;

// Widened before multiplying, as the product of two 32-bit sides may not fit in 32 bits.
int64_t Area(int32_t width, int32_t height) { return static_cast<int64_t>(width) * height; }
}  // namespace

void RectPacker::Reset() {
  side_ = 0;
  placed_count_ = 0;
  boxes_.clear();
  nodes_.clear();
  bin_roots_.clear();
}

// Takes width and height pairs, sorts the boxes, opens square bins until all boxes are placed,
// then walks each bin's tree to list its boxes. The index i of a pair is kept in box_index, so the
// results can be matched to the input after sorting.
void RectPacker::Pack(const std::vector<int32_t>& sizes, std::vector<std::vector<PackedBox>>& bins, int32_t side) {
  Reset();
  bins.clear();
  side_ = side;
  const int32_t count = static_cast<int32_t>(sizes.size() / 2);
  for (int32_t i = 0; i < count; ++i) {
    Record box;
    box.width = sizes[2 * i];
    box.height = sizes[2 * i + 1];
    box.box_index = i;
    // The gap counts as part of the box, so a bin of side 64 takes boxes of up to 63. One box that
    // is too large gives up the whole packing and leaves bins empty.
    if (box.width + kGap > side_ || box.height + kGap > side_) {
      Reset();
      return;
    }
    boxes_.push_back(box);
  }
  // Largest area first, so that small boxes fill what the large ones leave over; the stable sort
  // keeps equal areas in input order, which makes the result repeatable.
  std::stable_sort(boxes_.begin(), boxes_.end(), [](const Record& a, const Record& b) {
    return Area(a.width, a.height) > Area(b.width, b.height);
  });

  // Every box fits an empty bin, so each new bin takes at least one box and the loop ends.
  while (placed_count_ < count) {
    Record root;
    root.width = side_;
    root.height = side_;
    bin_roots_.push_back(AddNode(root));
    Fill(bin_roots_.back(), false, kGap);
  }

  bins.resize(bin_roots_.size());
  for (std::size_t i = 0; i < bin_roots_.size(); ++i) {
    bins[i].clear();
    Collect(bin_roots_[i], bins[i]);
  }
}

// Hands out an index, since a pointer into nodes_ would not survive its growth.
int32_t RectPacker::AddNode(const Record& region) {
  nodes_.push_back(region);
  return static_cast<int32_t>(nodes_.size()) - 1;
}

// Returns the first unplaced box that fits, which is the largest by area because boxes_ is sorted,
// or -1. A rotated fit swaps the sides in the box's record itself, so Split then sees the turned
// size.
int32_t RectPacker::FindFittingBox(const Record& region, bool allow_rotation, int32_t gap) {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    Record& box = boxes_[i];
    if (box.placed) continue;
    if (box.width + gap <= region.width && box.height + gap <= region.height) return static_cast<int32_t>(i);
    if (allow_rotation && box.height + gap <= region.width && box.width + gap <= region.height) {
      std::swap(box.width, box.height);
      box.rotated = box.rotated ? 0 : 1;
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void RectPacker::Fill(int32_t node, bool allow_rotation, int32_t gap) {
  // The first child is filled recursively, the second by this loop; nodes_ may grow meanwhile,
  // so regions are read by index after every call.
  while (node >= 0) {
    const int32_t box = FindFittingBox(nodes_[node], allow_rotation, gap);
    // Nothing left fits here, so the region stays a leaf without a box.
    if (box < 0) return;
    ++placed_count_;
    Split(gap, box, node);
    Fill(nodes_[node].first, allow_rotation, gap);
    node = nodes_[node].second;
  }
}

// Puts the box in the region's top left corner and cuts the rest into two free regions. A 60 x 30
// box in a 100 x 100 region at (0, 0) with gap 1 gives A = 61 x 69, B = 39 x 100, C = 39 x 31 and
// D = 100 x 69. D's area of 6900 beats A's 4209, so the cut is horizontal, with D as first child
// and C as second.
void RectPacker::Split(int32_t gap, int32_t box, int32_t node) {
  Record& placed = boxes_[box];
  const int32_t w = placed.width, h = placed.height;
  // A copy, because the AddNode calls below may move the nodes.
  const Record region = nodes_[node];
  const int32_t x = region.x, y = region.y, W = region.width, H = region.height;

  auto make = [](int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
    Record r;
    r.x = rx;
    r.y = ry;
    r.width = rw;
    r.height = rh;
    return r;
  };
  const Record below_box = make(x, y + h + gap, w + gap, H - h - gap);   // A
  const Record right_full = make(x + w + gap, y, W - w - gap, H);        // B
  const Record right_box = make(x + w + gap, y, W - w - gap, h + gap);   // C
  const Record below_full = make(x, y + h + gap, W, H - h - gap);        // D
  auto area = [](const Record& r) { return Area(r.width, r.height); };

  // A vertical cut (A, B) only when it leaves a strictly larger region than a horizontal one.
  const bool vertical = std::max(area(below_box), area(right_full)) > std::max(area(right_box), area(below_full));
  const Record& small_first = vertical ? below_box : right_box;   // A or C
  const Record& large_first = vertical ? right_full : below_full;  // B or D, which win ties
  // The larger region becomes the first child, which Fill serves first, while the larger boxes are
  // still unplaced.
  const bool swap = area(small_first) > area(large_first);
  const int32_t first = AddNode(swap ? small_first : large_first);
  const int32_t second = AddNode(swap ? large_first : small_first);

  // Taken only after both AddNode calls, which could leave an earlier reference dangling. The node
  // now describes the box instead of the free region; x and y stay, as the box shares the region's
  // corner.
  Record& taker = nodes_[node];
  taker.width = w;
  taker.height = h;
  taker.box_index = placed.box_index;
  taker.rotated = placed.rotated;
  taker.first = first;
  taker.second = second;
  placed.placed = 1;
}

// Lists a box before those in its child regions, recursing into the first child and looping on the
// second. A negative box_index marks a region that took no box and ends the walk.
void RectPacker::Collect(int32_t node, std::vector<PackedBox>& out) const {
  while (node >= 0 && nodes_[node].box_index >= 0) {
    const Record& r = nodes_[node];
    out.push_back(PackedBox{r.box_index, r.x, r.y, r.rotated});
    if (r.first >= 0) Collect(r.first, out);
    node = r.second;
  }
}
