/*
 * Turns the eye separation into horizontal shifts, then runs a drawing callback once for each eye
 * with the shared view settings shifted. The callback takes its eye from the argument or from
 * CurrentEye, which stays at 1 afterwards.
 */
#include "viewer/shell/StereoEyes.h"

#include "gui/ToolkitContext.h"
#include "atlasviews/Scene.h"

EyeOffsets ComputeEyeOffsets(float eye_separation, int width, double volume_extent, bool reverse_eyes) {
  EyeOffsets offsets;
  offsets.x3d = eye_separation;
  // Separation 2 with extent 5 gives 2 x 5 / 10 = 1; a negative extent leaves it at 2.
  if (volume_extent >= 0) offsets.x3d *= volume_extent / 10.0;
  offsets.x2d = width * eye_separation / 40.0;
  if (reverse_eyes) {
    offsets.x3d = -offsets.x3d;
    offsets.x2d = -offsets.x2d;
  }
  return offsets;
}

void DrawBothEyes(CurrentDrawSettings& settings, const EyeOffsets& offsets, const std::function<void(int eye)>& draw_eye) {
  WindowState& state = Toolkit().Window;
  const double kept_3d = settings.TranslateX3D;
  const double kept_2d = settings.TranslateX2D;
  settings.StereoTranslateX3D = offsets.x3d;
  settings.StereoTranslateX2D = offsets.x2d;
  for (int eye = 0; eye < 2; ++eye) {
    const double sign = eye == 0 ? 1.0 : -1.0;
    state.CurrentEye = eye;
    // Starts from the kept value, so the second eye does not inherit the first one's shift.
    settings.TranslateX3D = kept_3d + sign * offsets.x3d;
    settings.TranslateX2D = kept_2d + sign * offsets.x2d;
    draw_eye(eye);
  }
  settings.TranslateX3D = kept_3d;
  settings.TranslateX2D = kept_2d;
}
