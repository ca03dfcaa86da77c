#include "volume/CutPolygon.h"

#include <glm/vec4.hpp>

std::array<CutVertex, 4> CutQuad(CutAxis axis, double depth, const SliceRect& r) {
  const glm::dvec2 at[4] = {{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}};
  glm::dvec3 coord[4];
  switch (axis) {
    case CutAxis::kAxial:
      coord[0] = {r.s0, r.t0, depth}, coord[1] = {r.s0, r.t1, depth};
      coord[2] = {r.s1, r.t1, depth}, coord[3] = {r.s1, r.t0, depth};
      break;
    case CutAxis::kSagittal:
      coord[0] = {depth, r.s0, r.t1}, coord[1] = {depth, r.s0, r.t0};
      coord[2] = {depth, r.s1, r.t0}, coord[3] = {depth, r.s1, r.t1};
      break;
    case CutAxis::kCoronal:
      coord[0] = {r.s0, depth, r.t1}, coord[1] = {r.s0, depth, r.t0};
      coord[2] = {r.s1, depth, r.t0}, coord[3] = {r.s1, depth, r.t1};
      break;
  }
  std::array<CutVertex, 4> quad;
  for (int i = 0; i < 4; ++i) quad[static_cast<size_t>(i)] = {at[i], coord[i]};
  return quad;
}

namespace {
// How far inside the box face a texture point lies (negative: outside), for the faces 0 and 1 of
// each axis in turn. The slack keeps a quad whose edge lies on a face whole, though its corners
// come out a rounding step beyond it.
constexpr double kSlack = 1e-9;
double Inside(const glm::dvec3& p, int face) {
  const double v = p[face / 2];
  return (face % 2 == 0 ? v : 1 - v) + kSlack;
}
}  // namespace

// One face after another, the polygon keeps its points inside the face and gains the points where
// an edge crosses it (a convex polygon stays convex). Both the screen point and the texture
// coordinate vary linearly along an edge, so one share serves both.
std::vector<CutVertex> ClipToVolume(const std::array<CutVertex, 4>& quad,
                                    const glm::dmat4& to_texture) {
  std::vector<std::pair<CutVertex, glm::dvec3>> polygon;
  for (const CutVertex& v : quad)
    polygon.emplace_back(v, glm::dvec3(to_texture * glm::dvec4(v.coord, 1)));
  for (int face = 0; face < 6 && !polygon.empty(); ++face) {
    std::vector<std::pair<CutVertex, glm::dvec3>> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const auto& a = polygon[i];
      const auto& b = polygon[(i + 1) % polygon.size()];
      const double da = Inside(a.second, face), db = Inside(b.second, face);
      if (da >= 0) kept.push_back(a);
      if ((da >= 0) != (db >= 0)) {
        const double share = da / (da - db);
        kept.push_back({{a.first.at + share * (b.first.at - a.first.at),
                         a.first.coord + share * (b.first.coord - a.first.coord)},
                        a.second + share * (b.second - a.second)});
      }
    }
    polygon = std::move(kept);
  }
  std::vector<CutVertex> clipped;
  if (polygon.size() < 3) return clipped;
  for (const auto& [vertex, texture] : polygon) clipped.push_back(vertex);
  return clipped;
}
