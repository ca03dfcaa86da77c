#include "volume/BlockFaces.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace {

// The axis and side of each face of kBoxFaces (corner 0 holds a box's lower bounds, 7 its upper).
constexpr int32_t kFaceAxis[6] = {2, 2, 1, 1, 0, 0};
constexpr bool kFaceUpper[6] = {false, true, true, false, false, true};

// A face by its plane (axis and coordinate) and its extent along the other two axes.
using FaceKey = std::array<float, 6>;

FaceKey KeyOf(const BlockFace& face) {
  FaceKey key{static_cast<float>(face.axis), face.corners[0][face.axis], 0, 0, 0, 0};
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
}

using CornerBits = std::array<uint32_t, 3>;

CornerBits BitsOf(const float (&corner)[3]) {
  CornerBits bits;
  std::memcpy(bits.data(), corner, sizeof(bits));
  return bits;
}

struct CornerBitsHash {
  size_t operator()(const CornerBits& bits) const {
    return (static_cast<size_t>(bits[0]) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<size_t>(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^ static_cast<size_t>(bits[2]);
  }
};

constexpr int kLowerSide = 1, kUpperSide = 2;
int SideOf(const BlockFace& face) { return face.upper ? kUpperSide : kLowerSide; }

}  // namespace

void BlockFaceCollector::AddBox(const BlockCorners& corners) {
  for (int32_t index = 0; index < 6; ++index) {
    BlockFace face{};
    for (int32_t k = 0; k < 4; ++k)
      std::copy(std::begin(corners[kBoxFaces[index][k]]), std::end(corners[kBoxFaces[index][k]]),
                face.corners[k]);
    face.axis = kFaceAxis[index];
    face.upper = kFaceUpper[index];
    faces.push_back(face);
  }
}

std::vector<BlockFace> FacesOfBlocks(const VolumeBlockNode& root, int32_t budget) {
  struct BoxCounter final : BlockBoxSink {
    void AddBox(const BlockCorners&) override { ++boxes; }
    size_t boxes = 0;
  } counter;
  root.Draw(budget, counter);
  BlockFaceCollector collector;
  collector.faces.reserve(6 * counter.boxes);
  root.Draw(budget, collector);
  return std::move(collector.faces);
}

std::vector<BlockFace> OuterFaces(const std::vector<BlockFace>& faces) {
  // The faces sorted by key, so that the boxes on each side of one face lie next to each other
  // (a tree of keys made an allocation per face, and a volume's list holds some hundred thousand).
  // An upper face has its box below the plane.
  std::vector<std::pair<FaceKey, uint32_t>> keyed(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) keyed[i] = {KeyOf(faces[i]), static_cast<uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end());
  std::vector<bool> shared(faces.size(), false);
  for (size_t first = 0; first < keyed.size();) {
    size_t last = first;
    int sides = 0;
    for (; last < keyed.size() && !(keyed[first].first < keyed[last].first); ++last)
      sides |= SideOf(faces[keyed[last].second]);
    if (sides == (kLowerSide | kUpperSide))
      for (size_t k = first; k < last; ++k) shared[keyed[k].second] = true;
    first = last;
  }
  std::vector<BlockFace> outer;
  for (size_t i = 0; i < faces.size(); ++i)
    if (!shared[i]) outer.push_back(faces[i]);
  return outer;
}

BlockListFaces BlockListFacesOf(const VolumeBlockNode& root, int32_t budget) {
  const std::vector<BlockFace> faces = FacesOfBlocks(root, budget);
  const std::vector<BlockFace> outer = OuterFaces(faces);
  BlockListFaces list;
  list.face_count = static_cast<int32_t>(faces.size());
  list.outer_face_count = static_cast<int32_t>(outer.size());
  list.indices.reserve((faces.size() + outer.size()) * 4);
  // Corners are told apart by their exact bits: equal bits draw the same vertex.
  std::unordered_map<CornerBits, uint32_t, CornerBitsHash> index_of;
  index_of.reserve(faces.size() / 2);
  for (const std::vector<BlockFace>* part : {&faces, &outer})
    for (const BlockFace& face : *part)
      for (const auto& corner : face.corners) {
        const auto added = index_of.emplace(BitsOf(corner), static_cast<uint32_t>(index_of.size()));
        if (added.second) list.corners.insert(list.corners.end(), corner, corner + 3);
        list.indices.push_back(added.first->second);
      }
  return list;
}
