// atlas/TrianglePieces.h
// A mesh's triangle strips as one list of separate triangles in the order the strips draw them,
// cut into pieces of neighbouring triangles, each with the box of its points. A draw clipped by
// planes takes only the pieces no plane cuts away whole: the strips of a model run across it, so
// whole strips rarely fall away, while short pieces of them do (a slice's slab keeps a thin band).
// Each triangle keeps the corner order GL gives it inside its strip (odd ones swap their first
// two), so it faces the same way and rasterises the same. Pure geometry.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "atlas/StripIndices.h"

struct TrianglePiece {
  uint32_t first = 0;  // the first index of the piece in the list
  uint32_t count = 0;  // indices: three a triangle
  glm::vec3 low{0}, high{0};
};

struct IndexRange {
  uint32_t first = 0, count = 0;
};

struct TrianglePieces {
  std::vector<uint32_t> indices;  // three a triangle
  std::vector<TrianglePiece> pieces;

  // The index ranges of the pieces some point of which (its box widened by `reach` on each side)
  // lies on the kept side of every plane (a x + b y + c z + d >= 0, in the mesh's space); pieces
  // next to each other in the list make one range. All of them without planes.
  void KeptRanges(const std::vector<glm::dvec4>& planes, const glm::dvec3& reach,
                  std::vector<IndexRange>& ranges) const;
  // How many indices those ranges hold.
  uint32_t KeptIndexCount(const std::vector<glm::dvec4>& planes, const glm::dvec3& reach) const;
};

// The strips' triangles (points as x, y, z floats; triangles with a repeated corner draw nothing
// and are left out), a piece ending when its box would grow wider than `largest_side` along an
// axis or hold more than `largest_count` triangles.
TrianglePieces CutIntoPieces(const StripIndexList& strips, const float* xyz, float largest_side,
                             uint32_t largest_count);
