#include "atlasviews/BodyAreaUpdate.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/BodyArea.h"
#include "atlasviews/SceneViews.h"
#include "atlasviews/SliceDrawing.h"

namespace {
// 2 to the power -23: the smallest alignment scale a component keeps (no collapsed axis).
constexpr double kSmallestScale = 1.1920928955078125e-07;
// The spin turns the 3D view by one degree every 50 ms.
constexpr double kSpinMillisecondsPerDegree = 50;

glm::dmat4 AboutCentre(const glm::dvec3& centre, const glm::dmat4& middle) {
  return glm::translate(glm::dmat4(1.0), centre) * middle * glm::translate(glm::dmat4(1.0), -centre);
}
}  // namespace

void UpdateBodyAreaFrame(BodyArea& area, SceneViews& views, CurrentDrawSettings* settings,
                         int64_t now_ms, bool mouse_button_held) {
  const glm::dvec3 centre(area.ScaleX / 2, area.ScaleY / 2, area.ScaleZ / 2);
  area.Midline = static_cast<float>(area.ScaleX / 2);
  views.sliceExtent = {static_cast<float>(area.ScaleX), static_cast<float>(area.ScaleY),
                       static_cast<float>(area.ScaleZ)};
  views.interactionLevel = mouse_button_held ? 2 : 1;

  const glm::dmat4 old_placement = area.PlacementTransform();
  if (settings != nullptr)
    settings->Translate3DOffsetZ =
        (old_placement * glm::dvec4(area.Cursor[0], area.Cursor[1], 0, 1)).z -
        area.SliceStart * area.SliceThickness;

  // The slab of one voxel's depth about the current slice's middle. The slice views put the
  // slice's bottom on the drawing plane, so the middle lies half a slice above it; a slab below
  // the plane kept the slice underneath, and the models showed one slice late.
  const double slab = std::max({area.VoxelX, area.VoxelY, area.SliceThickness});
  const double middle = area.SliceThickness / 2;
  area.SliceClipPlanes.assign(2, GLClipPlane{});
  area.SliceClipPlanes[0].equation = {0, 0, 1, slab / 2 - middle};
  area.SliceClipPlanes[1].equation = {0, 0, -1, slab / 2 + middle};

  const glm::dmat4 placement =
      glm::translate(glm::dmat4(1.0), glm::dvec3(area.AlignTranslate[0], area.AlignTranslate[1],
                                                 area.AlignTranslate[2])) *
      AboutCentre(centre,
                  glm::scale(glm::dmat4(1.0), glm::dvec3(area.AlignScale[0], area.AlignScale[1],
                                                         area.AlignScale[2])));
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      area.PlacementMatrix[column * 4 + row] = placement[column][row];

  if (settings != nullptr) {
    float sx = (settings->Zoom2DHorizontalStretch + 0.5f) * settings->Zoom2D;
    float sy = (settings->Zoom2DVerticalStretch + 0.5f) * settings->Zoom2D;
    if (settings->ReverseLeftRight) sx = -sx;
    if (settings->DrawProne) sy = -sy;
    area.View2D = AboutCentre(centre, glm::scale(glm::dmat4(1.0), glm::dvec3(sx, sy, 1)));
    area.Rotation2D = AboutCentre(
        centre,
        glm::rotate(glm::dmat4(1.0), glm::radians(settings->Rotate2DDegrees), glm::dvec3(0, 0, 1)));
    if (settings->KeepCentered && !mouse_button_held) {
      area.KeyPan[0] = area.ScaleX / 2 - area.Cursor[0];
      area.KeyPan[1] = area.ScaleY / 2 - area.Cursor[1];
      area.KeyPan[2] = area.Cursor[2] - area.ScaleZ / 2;
    }
  }

  for (double& scale : area.AlignScale)
    if (std::fabs(scale) < kSmallestScale) scale = std::signbit(scale) ? -kSmallestScale : kSmallestScale;

  if (views.lastSpinMs >= 0 && settings != nullptr && settings->EnabledSpin)
    settings->Rotate3DHorizontalDegrees +=
        static_cast<double>(now_ms - views.lastSpinMs) / kSpinMillisecondsPerDegree;
  views.lastSpinMs = now_ms;
}
