// The part of a slice cut inside a volume: a 100 mm cube whose texture coordinate is its
// millimetres over 100, cut over a 100 x 100 view rectangle in each orientation, straight and
// turned, reaching past its ends or missing it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "volume/CutPolygon.h"

namespace {

// The shoelace area of the polygon's view points.
double Area(const std::vector<CutVertex>& polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const glm::dvec2& a = polygon[i].at;
    const glm::dvec2& b = polygon[(i + 1) % polygon.size()].at;
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// The cube's texture matrix, turned by `degrees` about its z axis through its middle.
glm::dmat4 CubeTurnedBy(double degrees) {
  const glm::dvec3 middle(50, 50, 50);
  return glm::scale(glm::dmat4(1.0), glm::dvec3(0.01)) * glm::translate(glm::dmat4(1.0), middle) *
         glm::rotate(glm::dmat4(1.0), glm::radians(degrees), glm::dvec3(0, 0, 1)) *
         glm::translate(glm::dmat4(1.0), -middle);
}

}  // namespace

// The slice views cut the scan over the whole atlas rectangle; where the atlas was aligned past
// the scan's end the cut read the texture's border, the value 0, and showed it as water: a grey
// field over the whole slice. A cut is now drawn only over the part of its quad inside the scan.
TEST(CutPolygon, ACutKeepsThePartOfItsQuadInsideTheVolume) {
  const SliceRect whole{0, 100, 0, 100, 0, 0, 100, 100};
  // Sagittal and coronal quads run t downwards: z from 150 at the top row to 50 at the bottom.
  const SliceRect over_the_top{0, 100, 50, 150, 0, 0, 100, 100};
  // The turned square's sides lie 50 from the middle, the rectangle's corners 70.7 along the
  // diagonals: each corner loses a right triangle whose legs are (70.7 - 50) sqrt(2) = 29.3.
  const double corner = 100 - 50 * std::sqrt(2.0);
  const struct {
    const char* name;
    CutAxis axis;
    double depth;
    SliceRect rect;
    glm::dmat4 to_texture;
    double area;
    double lowest_y;  // of the kept part, in the view
  } cases[] = {
      {"axial through the middle", CutAxis::kAxial, 50, whole, CubeTurnedBy(0), 10000, 0},
      {"axial on the last plane's far face", CutAxis::kAxial, 100, whole, CubeTurnedBy(0), 10000,
       0},
      {"axial past the end", CutAxis::kAxial, 100.5, whole, CubeTurnedBy(0), 0, 0},
      {"axial before the start", CutAxis::kAxial, -3, whole, CubeTurnedBy(0), 0, 0},
      {"sagittal reaching past the top", CutAxis::kSagittal, 50, over_the_top, CubeTurnedBy(0),
       5000, 50},
      {"coronal reaching past the top", CutAxis::kCoronal, 50, over_the_top, CubeTurnedBy(0), 5000,
       50},
      {"sagittal beside the volume", CutAxis::kSagittal, 120, whole, CubeTurnedBy(0), 0, 0},
      {"axial through a volume turned 45 degrees", CutAxis::kAxial, 50, whole, CubeTurnedBy(45),
       10000 - 4 * corner * corner / 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CutVertex> kept =
        ClipToVolume(CutQuad(c.axis, c.depth, c.rect), c.to_texture);
    EXPECT_NEAR(Area(kept), c.area, 1e-3);
    if (kept.empty()) continue;
    double lowest = 1e9;
    for (const CutVertex& v : kept) {
      lowest = std::min(lowest, v.at.y);
      // Each kept point carries its own texture coordinate, inside the volume.
      const glm::dvec4 texture = c.to_texture * glm::dvec4(v.coord, 1);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(texture[axis], -1e-6) << "axis " << axis;
        EXPECT_LE(texture[axis], 1 + 1e-6) << "axis " << axis;
      }
    }
    EXPECT_NEAR(lowest, c.lowest_y, 1e-6);
  }
}
