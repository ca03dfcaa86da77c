// volume/BlockFaces.h
// The faces of the block list's boxes as quads, and the same list without the faces two boxes
// share. A shared face lies inside the union of the boxes: seen from outside the union it is never
// the nearest front face nor the farthest back face, so the ray caster's entry and exit passes may
// skip it while the eye is outside the boxes and the near and far planes clamp instead of clip.
// Plain data; any thread (the upload makes a volume's block list on its helper thread).
#pragma once

#include <cstdint>
#include <vector>

#include "volume/VolumeBlockNode.h"

// One face of a box: four corners (texture coordinates) in kBoxFaces order, the axis it is
// perpendicular to and whether it is the box's upper face on that axis.
struct BlockFace {
  float corners[4][3];
  int32_t axis;
  bool upper;
};

// Collects every face of every box Draw emits, six per box in kBoxFaces order.
class BlockFaceCollector final : public BlockBoxSink {
 public:
  void AddBox(const BlockCorners& corners) override;
  std::vector<BlockFace> faces;
};

// Every face of every box root.Draw(budget, ...) emits, stored at once at their final count (a
// volume's tree gives some hundred thousand faces: growing the list step by step copied them over
// and over).
std::vector<BlockFace> FacesOfBlocks(const VolumeBlockNode& root, int32_t budget);

// The faces that no two boxes share: a face goes when a box on its other side has the same face
// (the same four corners). Order kept.
std::vector<BlockFace> OuterFaces(const std::vector<BlockFace>& faces);

// A block list ready for the graphics card: each distinct corner once (x, y, z; also its colour),
// and four corner indices per face, in face order: every face, then the outer faces (OuterFaces).
// Neighbouring boxes share most corners, so this is some three times smaller than the corners
// face by face, and the copy to the card shrinks with it.
struct BlockListFaces {
  std::vector<float> corners;
  std::vector<uint32_t> indices;
  int32_t face_count = 0;
  int32_t outer_face_count = 0;
};

// The block list of the boxes root.Draw(budget, ...) emits.
BlockListFaces BlockListFacesOf(const VolumeBlockNode& root, int32_t budget);
