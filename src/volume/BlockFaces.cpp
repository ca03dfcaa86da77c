#include "volume/BlockFaces.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Whether each face of kBoxFaces is its box's upper face on its axis (corner 0 holds a box's
// lower bounds, 7 its upper).
constexpr bool kFaceUpper[6] = {false, true, true, false, false, true};

// A face's lowest and highest corner (each a box corner of kBoxFaces): two faces with the same
// two corners are the same rectangle.
constexpr int kFaceLowest[6] = {0, 4, 2, 0, 0, 1};
constexpr int kFaceHighest[6] = {3, 7, 7, 5, 6, 7};

}  // namespace

std::size_t BlockListBuilder::CornerBitsHash::operator()(const std::array<uint32_t, 3>& bits) const {
  return (static_cast<std::size_t>(bits[0]) * 0x9E3779B97F4A7C15ull) ^
         (static_cast<std::size_t>(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
         static_cast<std::size_t>(bits[2]);
}

BlockListBuilder::BlockListBuilder(std::size_t expected_boxes) {
  box_corners_.reserve(8 * expected_boxes);
  // Neighbours share most corners: a tree's boxes have some three corners of their own each.
  index_of_.reserve(4 * expected_boxes);
  corners_.reserve(3 * 4 * expected_boxes);
}

void BlockListBuilder::AddBox(const BlockCorners& corners) {
  for (const auto& corner : corners) {
    std::array<uint32_t, 3> bits;
    std::memcpy(bits.data(), corner, sizeof(bits));
    const auto added = index_of_.emplace(bits, static_cast<uint32_t>(index_of_.size()));
    if (added.second) corners_.insert(corners_.end(), corner, corner + 3);
    box_corners_.push_back(added.first->second);
  }
}

BlockListFaces BlockListBuilder::Finish() {
  const std::size_t boxes = box_corners_.size() / 8;
  const std::size_t faces = 6 * boxes;
  // The faces sorted by their lowest and highest corner, so that the boxes on the two sides of
  // one face lie next to each other.
  struct KeyedFace {
    uint64_t key;
    uint32_t face;
  };
  std::vector<KeyedFace> keyed(faces);
  for (std::size_t face = 0; face < faces; ++face) {
    const uint32_t* box = &box_corners_[8 * (face / 6)];
    const std::size_t side = face % 6;
    keyed[face] = {static_cast<uint64_t>(box[kFaceLowest[side]]) << 32 | box[kFaceHighest[side]],
                   static_cast<uint32_t>(face)};
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const KeyedFace& a, const KeyedFace& b) { return a.key < b.key; });
  std::vector<bool> shared(faces, false);
  std::size_t outer_faces = faces;
  for (std::size_t first = 0; first < keyed.size();) {
    std::size_t last = first;
    bool lower = false, upper = false;
    for (; last < keyed.size() && keyed[last].key == keyed[first].key; ++last)
      (kFaceUpper[keyed[last].face % 6] ? upper : lower) = true;
    if (lower && upper) {
      for (std::size_t k = first; k < last; ++k) shared[keyed[k].face] = true;
      outer_faces -= last - first;
    }
    first = last;
  }

  BlockListFaces list;
  list.corners = std::move(corners_);
  list.face_count = static_cast<int32_t>(faces);
  list.outer_face_count = static_cast<int32_t>(outer_faces);
  list.indices.reserve(4 * (faces + outer_faces));
  for (const bool outer_only : {false, true})
    for (std::size_t face = 0; face < faces; ++face) {
      if (outer_only && shared[face]) continue;
      const uint32_t* box = &box_corners_[8 * (face / 6)];
      for (const int corner : kBoxFaces[face % 6]) list.indices.push_back(box[corner]);
    }
  return list;
}

BlockListFaces BlockListFacesOf(const VolumeBlockNode& root, int32_t budget) {
  struct BoxCounter final : BlockBoxSink {
    void AddBox(const BlockCorners&) override { ++boxes; }
    std::size_t boxes = 0;
  } counter;
  root.Draw(budget, counter);
  BlockListBuilder builder(counter.boxes);
  root.Draw(budget, builder);
  return builder.Finish();
}
