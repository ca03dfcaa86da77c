// atlas/PlaneSection.h
// Where a plane cuts a closed triangle mesh: one segment for each triangle with corners on both
// sides, running the way the triangle's winding takes it, from the edge that enters the plane's
// positive side to the edge that leaves it. The triangles of a consistently wound closed mesh
// meet edge to edge, so its segments join into closed loops, and the loops wind around a point of
// the plane as often as the mesh's faces cross a line through that point: what a stencil count of
// the faces on one side of the plane would add up to, for a fraction of the drawing. A corner on
// the plane counts as on its positive side, and an edge's crossing is reckoned from its ends in
// index order, so the two triangles sharing an edge give the very same point. Pure geometry.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "atlas/TrianglePieces.h"

struct PlaneSegment {
  glm::dvec3 from{0}, to{0};
};

// The segments of the mesh's triangles (`mesh` with its indices, over the points `xyz` as x, y, z
// floats) cut by the plane a x + b y + c z + d = 0, in the mesh's order.
std::vector<PlaneSegment> PlaneSection(const TrianglePieces& mesh, const float* xyz,
                                       const glm::dvec4& plane);
