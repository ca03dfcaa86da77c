// viewer/shell/StereoEyes.h
// The per-eye offsets of a stereo frame. Both eyes are drawn with the view settings shifted
// horizontally in opposite directions, then the settings get their own translations back:
//   3D offset = EyeSeparation, times |volume extent| / 10 when a body area is open
//   2D offset = Width x EyeSeparation / 40
//   both negated when ReverseEyes is set
//   left eye (0): translations + offsets; right eye (1): translations - offsets
// The offsets stay in StereoTranslateX2D/3D after the frame. Main thread.
#pragma once

#include <functional>

struct CurrentDrawSettings;

struct EyeOffsets {
  double x3d = 0;
  double x2d = 0;
};

// volume_extent < 0 when no body area is open.
EyeOffsets ComputeEyeOffsets(float eye_separation, int width, double volume_extent, bool reverse_eyes);

// Sets CurrentEye and the shifted translations, runs draw_eye for eye 0 then eye 1, and puts the
// translations back.
void DrawBothEyes(CurrentDrawSettings& settings, const EyeOffsets& offsets, const std::function<void(int eye)>& draw_eye);
