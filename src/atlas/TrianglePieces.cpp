/*
 * Turns triangle strips into a flat triangle list cut into compact pieces, then selects pieces by
 * testing their boxes against planes. CutIntoPieces adds triangles one by one to an open piece and
 * closes it before a limit would be passed. The pieces follow one another in the list without
 * gaps, which lets KeptRanges merge neighbours.
 */
#include "atlas/TrianglePieces.h"

#include <algorithm>

#include <glm/common.hpp>

namespace {

glm::vec3 PieceCorner(const float* xyz, uint32_t index) {
  return {xyz[3 * index], xyz[3 * index + 1], xyz[3 * index + 2]};
}

// Whether some point of the box lies on the kept side of each plane: the corner farthest along a
// plane's normal decides for that plane.
bool BoxKept(const glm::dvec3& low, const glm::dvec3& high, const std::vector<glm::dvec4>& planes) {
  // Each plane is tested alone, so a box may pass although no single point of it satisfies all
  // planes. With normal (1, 0, 0), w = -5 and x from 2 to 4, farthest is -1 and the box is
  // dropped.
  for (const glm::dvec4& n : planes) {
    const double farthest = n.w + std::max(n.x * low.x, n.x * high.x) +
                            std::max(n.y * low.y, n.y * high.y) +
                            std::max(n.z * low.z, n.z * high.z);
    if (farthest < 0) return false;
  }
  return true;
}

}  // namespace

TrianglePieces CutIntoPieces(const StripIndexList& strips, const float* xyz, float largest_side,
                             uint32_t largest_count) {
  TrianglePieces result;
  result.indices.reserve(3 * strips.indices.size());
  TrianglePiece piece;
  const auto close_piece = [&] {
    if (piece.count > 0) result.pieces.push_back(piece);
    piece = TrianglePiece{};
    piece.first = static_cast<uint32_t>(result.indices.size());
  };
  const auto add_triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    if (a == b || b == c || a == c) return;
    const glm::vec3 pa = PieceCorner(xyz, a), pb = PieceCorner(xyz, b), pc = PieceCorner(xyz, c);
    const glm::vec3 low = glm::min(pa, glm::min(pb, pc)), high = glm::max(pa, glm::max(pb, pc));
    // An empty piece takes its first triangle unchecked, so one larger than largest_side still
    // gets a piece, to itself.
    if (piece.count > 0) {
      const glm::vec3 side = glm::max(piece.high, high) - glm::min(piece.low, low);
      if (std::max({side.x, side.y, side.z}) > largest_side || piece.count / 3 >= largest_count)
        close_piece();
    }
    if (piece.count == 0) {
      piece.low = low;
      piece.high = high;
    } else {
      piece.low = glm::min(piece.low, low);
      piece.high = glm::max(piece.high, high);
    }
    result.indices.insert(result.indices.end(), {a, b, c});
    piece.count += 3;
  };
  std::size_t begin = 0;
  // The loop runs one step past the last index so that the end of the list closes the last strip
  // as a restart mark would.
  for (std::size_t i = 0; i <= strips.indices.size(); ++i) {
    if (i < strips.indices.size() && strips.indices[i] != strips.restart) continue;
    for (std::size_t k = begin; k + 2 < i; ++k) {
      const uint32_t* v = &strips.indices[k];
      // The parity comes from the place in the strip, so a triangle left out still counts. Strip 0
      // 1 2 3 gives 0 1 2, then 2 1 3.
      if ((k - begin) % 2 == 0)
        add_triangle(v[0], v[1], v[2]);
      else
        add_triangle(v[1], v[0], v[2]);
    }
    begin = i + 1;
  }
  close_piece();
  return result;
}

void TrianglePieces::KeptRanges(const std::vector<glm::dvec4>& planes, const glm::dvec3& reach,
                                std::vector<IndexRange>& ranges) const {
  ranges.clear();
  for (const TrianglePiece& piece : pieces) {
    if (!BoxKept(glm::dvec3(piece.low) - reach, glm::dvec3(piece.high) + reach, planes)) continue;
    // Kept pieces of 30 indices at 0 and at 30 become one range of 60 from 0.
    if (!ranges.empty() && ranges.back().first + ranges.back().count == piece.first)
      ranges.back().count += piece.count;
    else
      ranges.push_back({piece.first, piece.count});
  }
}

uint32_t TrianglePieces::KeptIndexCount(const std::vector<glm::dvec4>& planes,
                                        const glm::dvec3& reach) const {
  uint32_t count = 0;
  for (const TrianglePiece& piece : pieces)
    if (BoxKept(glm::dvec3(piece.low) - reach, glm::dvec3(piece.high) + reach, planes))
      count += piece.count;
  return count;
}
