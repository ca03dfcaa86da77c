// volume/CutPolygon.h
// The part of a slice cut that lies inside a volume. A cut is a quad in the view's 2D coordinates
// whose corners carry 3D texture coordinates; the volume's texture matrix takes those to 0..1
// inside the volume. Beyond that box the texture reads its border, a value like any other (0 is
// water in Hounsfield units), so a cut is drawn only over the part of its quad inside the box.
// Pure arithmetic; any thread.
#pragma once

#include <array>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// The texture and screen rectangles of a slice draw: s0..s1 and t0..t1 span the two free texture
// axes, (x0, y0)-(x1, y1) the quad in the view's 2D coordinates.
struct SliceRect {
  double s0 = 0, s1 = 1, t0 = 0, t1 = 1;
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// The texture axis a cut holds fixed: z (axial), x (sagittal) or y (coronal).
enum class CutAxis { kAxial, kSagittal, kCoronal };

struct CutVertex {
  glm::dvec2 at;     // in the view's 2D coordinates
  glm::dvec3 coord;  // the texture coordinate there, before the texture matrix
};

// The cut's quad at `depth` over `rect`: corners (x0, y0), (x0, y1), (x1, y1), (x1, y0). The
// sagittal and coronal cuts run t downwards: t1 at y0.
std::array<CutVertex, 4> CutQuad(CutAxis axis, double depth, const SliceRect& rect);

// The convex part of `quad` where `to_texture` (an affine matrix) takes the texture coordinate
// into the unit box, its edges included; empty when no part of it is inside.
std::vector<CutVertex> ClipToVolume(const std::array<CutVertex, 4>& quad,
                                    const glm::dmat4& to_texture);
