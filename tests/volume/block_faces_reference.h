// volume/block_faces_reference.h
// The block list's faces one by one, as corner coordinates, and the plain way to find the faces
// two boxes share (by each face's plane and extent): what the block list is checked against.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "volume/BlockFaces.h"
#include "volume/VolumeBlockNode.h"

// One face: four corners in kBoxFaces order, the axis it is perpendicular to and whether it is the
// box's upper face on that axis.
struct BlockFace {
  float corners[4][3];
  int32_t axis;
  bool upper;
};

// The six faces of every box it is given, in kBoxFaces order.
class BlockFaceCollector final : public BlockBoxSink {
 public:
  void AddBox(const BlockCorners& corners) override {
    constexpr int32_t kAxis[6] = {2, 2, 1, 1, 0, 0};
    constexpr bool kUpper[6] = {false, true, true, false, false, true};
    for (int32_t index = 0; index < 6; ++index) {
      BlockFace face{};
      for (int32_t k = 0; k < 4; ++k)
        std::copy(std::begin(corners[kBoxFaces[index][k]]), std::end(corners[kBoxFaces[index][k]]),
                  face.corners[k]);
      face.axis = kAxis[index];
      face.upper = kUpper[index];
      faces.push_back(face);
    }
  }
  std::vector<BlockFace> faces;
};

// The faces no box on the other side has whole: two faces are one when they lie in the same plane
// over the same extent. Order kept.
inline std::vector<BlockFace> OuterFaces(const std::vector<BlockFace>& faces) {
  using Key = std::array<float, 6>;  // axis, plane, then low and high along the other two axes
  const auto key_of = [](const BlockFace& face) {
    Key key{static_cast<float>(face.axis), face.corners[0][face.axis], 0, 0, 0, 0};
    int32_t slot = 2;
    for (int32_t other = 0; other < 3; ++other) {
      if (other == face.axis) continue;
      float lo = face.corners[0][other], hi = lo;
      for (const auto& corner : face.corners) {
        lo = std::min(lo, corner[other]);
        hi = std::max(hi, corner[other]);
      }
      key[slot++] = lo;
      key[slot++] = hi;
    }
    return key;
  };
  std::vector<std::pair<Key, int>> sides;  // each face's key and side (1 lower, 2 upper)
  for (const BlockFace& face : faces) sides.emplace_back(key_of(face), face.upper ? 2 : 1);
  std::vector<BlockFace> outer;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    int seen = 0;
    for (const auto& [key, side] : sides)
      if (key == sides[i].first) seen |= side;
    if (seen != 3) outer.push_back(faces[i]);
  }
  return outer;
}

// Faces first..first+count-1 of a block list, read back through its indices.
inline std::vector<BlockFace> FacesOfList(const BlockListFaces& list, std::size_t first,
                                          std::size_t count) {
  std::vector<BlockFace> faces;
  for (std::size_t face = first; face < first + count; ++face) {
    BlockFace read{};
    for (std::size_t k = 0; k < 4; ++k)
      for (std::size_t axis = 0; axis < 3; ++axis)
        read.corners[k][axis] = list.corners[3 * list.indices[4 * face + k] + axis];
    faces.push_back(read);
  }
  return faces;
}
