// Where a body area's slices land: the placement the alignment makes, the 3D view's model
// placement, the key views' placements and cut positions, and the 2D view fitted to a rectangle.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "atlas/BodyArea.h"

glm::dmat4 CutOntoView(bool sagittal, double position) {
  const glm::dvec3 across = sagittal ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
  const glm::dvec3 normal = sagittal ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  glm::dmat4 onto_view(0.0);  // columns: where slice x, y, z and the origin go
  onto_view[0] = glm::dvec4(across.x, 0, normal.x, 0);
  onto_view[1] = glm::dvec4(across.y, 0, normal.y, 0);
  onto_view[2] = glm::dvec4(0, 1, 0, 0);
  onto_view[3] = glm::dvec4(0, 0, -position, 1);
  return onto_view;
}

namespace {

// CutOntoView's inverse, built directly so that a view and back is exact.
glm::dmat4 CutFromView(bool sagittal, double position) {
  const glm::dvec3 across = sagittal ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
  const glm::dvec3 normal = sagittal ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  glm::dmat4 from_view(0.0);
  from_view[0] = glm::dvec4(across, 0);
  from_view[1] = glm::dvec4(0, 0, 1, 0);
  from_view[2] = glm::dvec4(normal, 0);
  from_view[3] = glm::dvec4(position * normal, 1);
  return from_view;
}

// Keeps a plane's points (depth 0) on the plane whatever the placement does to the depth.
glm::dmat4 KeptOnPlane(glm::dmat4 m) {
  m[0][2] = m[1][2] = m[3][2] = 0;
  return m;
}

}  // namespace

glm::dmat4 BodyArea::PlacementTransform() const {
  glm::dmat4 m;
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) m[column][row] = PlacementMatrix[column * 4 + row];
  return m;
}

// The 2D view zooms about the slice's centre c, so a slice point p lands at pan + c + s (p - c):
// the pan that puts the left or top edge (the right or bottom one when mirrored) at the rectangle's
// corner depends on the scale.
void BodyArea::Fit2DView(CurrentDrawSettings& settings, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) const {
  if (ScaleX <= 0 || ScaleY <= 0) return;
  const float across = static_cast<float>(right - left) / static_cast<float>(ScaleX);
  const float down = static_cast<float>(bottom - top) / static_cast<float>(ScaleY);
  settings.Zoom2D = std::min(across, down);
  const double sx = std::fabs((settings.Zoom2DHorizontalStretch + 0.5f) * settings.Zoom2D);
  const double sy = std::fabs((settings.Zoom2DVerticalStretch + 0.5f) * settings.Zoom2D);
  settings.TranslateX2D = left + (sx - 1) * ScaleX / 2;
  settings.TranslateY2D = top + (sy - 1) * ScaleY / 2;
}

double BodyArea::SliceDepth(int32_t slice) const {
  const double z = (static_cast<double>(slice) - SliceStart) * SliceThickness + SliceThickness / 2;
  return (PlacementTransform() * glm::dvec4(Cursor[0], Cursor[1], z, 1)).z;
}

glm::dmat4 BodyArea::ModelTransform3D() const {
  return glm::translate(glm::dmat4(1.0), glm::dvec3(-ScaleX / 2, -ScaleY / 2, -ScaleZ / 2)) *
         PlacementTransform();
}

double BodyArea::AtlasCutPosition(bool sagittal) const {
  const glm::dvec4 scan =
      sagittal ? glm::dvec4(Cursor[0], 0, 0, 1) : glm::dvec4(0, Cursor[1], 0, 1);
  const glm::dvec4 atlas = glm::inverse(PlacementTransform()) * scan;
  return sagittal ? atlas.x : atlas.y;
}

glm::dmat4 BodyArea::AxialKeyPlacement() const { return KeptOnPlane(PlacementTransform()); }

glm::dmat4 BodyArea::CutKeyPlacement(bool sagittal) const {
  const double scan_position = sagittal ? Cursor[0] : Cursor[1];
  return KeptOnPlane(CutOntoView(sagittal, scan_position) * PlacementTransform() *
                     CutFromView(sagittal, AtlasCutPosition(sagittal)));
}
