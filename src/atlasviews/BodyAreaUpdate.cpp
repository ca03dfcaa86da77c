// The body area's per-frame preparation of what the views draw with.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/BodyArea.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlas/SliceDrawing.h"

namespace {
// 2 to the power -23: the smallest alignment scale a component keeps (no collapsed axis).
constexpr double kSmallestScale = 1.1920928955078125e-07;
// The spin turns the 3D view by one degree every 50 ms.
constexpr double kSpinMillisecondsPerDegree = 50;

glm::dmat4 AboutCentre(const glm::dvec3& centre, const glm::dmat4& middle) {
  return glm::translate(glm::dmat4(1.0), centre) * middle * glm::translate(glm::dmat4(1.0), -centre);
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

void BodyArea::Update(CurrentDrawSettings* settings, int64_t now_ms, bool mouse_button_held) {
  const glm::dvec3 centre(ScaleX / 2, ScaleY / 2, ScaleZ / 2);
  Midline() = static_cast<float>(ScaleX / 2);
  CurrentSliceExtent() = {static_cast<float>(ScaleX), static_cast<float>(ScaleY),
                          static_cast<float>(ScaleZ)};
  InteractionLevel() = mouse_button_held ? 2 : 1;

  const glm::dmat4 old_placement = PlacementTransform();
  if (settings != nullptr)
    settings->Translate3DOffsetZ =
        (old_placement * glm::dvec4(Cursor[0], Cursor[1], 0, 1)).z - SliceStart * SliceThickness;

  // The slab of one voxel's depth just below the drawing plane.
  const double slab = std::max({VoxelX, VoxelY, SliceThickness});
  SliceClipPlanes.assign(2, GLClipPlane{});
  SliceClipPlanes[0].equation = {0, 0, 1, slab};
  SliceClipPlanes[1].equation = {0, 0, -1, 0};

  const glm::dmat4 placement =
      glm::translate(glm::dmat4(1.0), glm::dvec3(AlignTranslate[0], AlignTranslate[1], AlignTranslate[2])) *
      AboutCentre(centre, glm::scale(glm::dmat4(1.0), glm::dvec3(AlignScale[0], AlignScale[1], AlignScale[2])));
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) PlacementMatrix[column * 4 + row] = placement[column][row];

  if (settings != nullptr) {
    float sx = (settings->Zoom2DHorizontalStretch + 0.5f) * settings->Zoom2D;
    float sy = (settings->Zoom2DVerticalStretch + 0.5f) * settings->Zoom2D;
    if (settings->ReverseLeftRight) sx = -sx;
    if (settings->DrawProne) sy = -sy;
    View2D = AboutCentre(centre, glm::scale(glm::dmat4(1.0), glm::dvec3(sx, sy, 1)));
    Rotation2D = AboutCentre(
        centre, glm::rotate(glm::dmat4(1.0), glm::radians(settings->Rotate2DDegrees), glm::dvec3(0, 0, 1)));
    if (settings->KeepCentered && !mouse_button_held) {
      KeyPan[0] = ScaleX / 2 - Cursor[0];
      KeyPan[1] = ScaleY / 2 - Cursor[1];
      KeyPan[2] = Cursor[2] - ScaleZ / 2;
    }
  }

  for (double& scale : AlignScale)
    if (std::fabs(scale) < kSmallestScale) scale = std::signbit(scale) ? -kSmallestScale : kSmallestScale;

  if (lastSpinMs_ >= 0 && settings != nullptr && settings->EnabledSpin)
    settings->Rotate3DHorizontalDegrees += static_cast<double>(now_ms - lastSpinMs_) / kSpinMillisecondsPerDegree;
  lastSpinMs_ = now_ms;
}
