// gui/RectPacker.h
// Guillotine packer that places integer rectangles (glyph cells) into square bins, leaving one
// free pixel to the right of and below every rectangle. Font loading uses it to find the smallest
// texture side that takes every glyph. Each placed rectangle takes the top-left corner of a free
// region; the rest of the region is cut in two smaller regions, the larger filled first.
// A plain value owned by its user; one thread at a time. Rotation is never asked for here.
#pragma once

#include <cstdint>
#include <vector>

// One placed rectangle: its position in the input, its top-left corner in the bin, and whether it
// was turned by 90 degrees (always 0 in this program).
struct PackedBox {
  int32_t index = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t rotated = 0;
};

class RectPacker {
 public:
  // sizes holds width and height of each box in turn (box index = position of the pair). bins gets
  // one list per bin, each listing its boxes in the packer's tree order. A box that does not fit an
  // empty bin (width + 1 or height + 1 above side) fails the whole packing: bins stays empty.
  // The largest boxes (by area) are placed first; boxes that do not fit the first bin open a second.
  void Pack(const std::vector<int32_t>& sizes, std::vector<std::vector<PackedBox>>& bins, int32_t side);
  // Forgets everything of the previous packing; Pack calls it first.
  void Reset();

 private:
  // A box and a region of a bin share one layout (see Split for how regions are cut).
  struct Record {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t box_index = -1;  // the placed box of a region, -1 while free
    int32_t first = -1, second = -1;  // child regions, always later in nodes_
    uint8_t rotated = 0;
    uint8_t placed = 0;
  };

  void Fill(int32_t node, bool allow_rotation, int32_t gap);
  void Split(int32_t gap, int32_t box, int32_t node);
  void Collect(int32_t node, std::vector<PackedBox>& out) const;
  int32_t FindFittingBox(const Record& region, bool allow_rotation, int32_t gap);
  int32_t AddNode(const Record& region);

  int32_t side_ = 0;
  int32_t placed_count_ = 0;
  std::vector<Record> boxes_;       // in placing order (largest area first)
  std::vector<Record> nodes_;       // one tree per bin
  std::vector<int32_t> bin_roots_;  // root node of each bin
};
