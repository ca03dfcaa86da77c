// volume/BlockFaces.h
// The block list: the faces of the boxes a block tree draws, as quads over shared corners, and the
// same faces again without those two boxes share. A shared face lies inside the union of the
// boxes: seen from outside the union it is never the nearest front face nor the farthest back
// face, so the ray caster's entry and exit passes may skip it while the eye is outside the boxes
// and the near and far planes clamp instead of clip.
// Plain data; any thread (the upload makes a volume's block list on its helper thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "volume/VolumeBlockNode.h"

// A block list ready for the graphics card: each distinct corner once (x, y, z; also its colour),
// and four corner indices per face: every face of every box, six per box in kBoxFaces order, then
// the faces no two boxes share (a box on the face's other side has the same face), in the same
// order. Neighbouring boxes share most corners, so this is some three times smaller than the
// corners face by face, and the copy to the card shrinks with it.
struct BlockListFaces {
  std::vector<float> corners;
  std::vector<uint32_t> indices;
  int32_t face_count = 0;
  int32_t outer_face_count = 0;
};

// Makes the block list of the boxes it is given. Each box's eight corners are looked up once and
// its faces are kept as corner indices: a volume's tree gives some tens of thousands of boxes,
// and lists of its faces as corner coordinates (some ten megabytes, built and sorted on every
// upload) cost more than the rest of the list.
class BlockListBuilder final : public BlockBoxSink {
 public:
  // Room for this many boxes is made at once.
  explicit BlockListBuilder(std::size_t expected_boxes = 0);
  void AddBox(const BlockCorners& corners) override;
  // The list of every box added; the builder is spent.
  BlockListFaces Finish();

 private:
  struct CornerBitsHash {
    std::size_t operator()(const std::array<uint32_t, 3>& bits) const;
  };

  std::vector<float> corners_;
  std::vector<uint32_t> box_corners_;  // eight corner indices a box, in BlockCorners order
  // Corners are told apart by their exact bits: equal bits draw the same vertex.
  std::unordered_map<std::array<uint32_t, 3>, uint32_t, CornerBitsHash> index_of_;
};

// The block list of the boxes root.Draw(budget, ...) emits.
BlockListFaces BlockListFacesOf(const VolumeBlockNode& root, int32_t budget);
