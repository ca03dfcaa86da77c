// atlas/ViewDistanceWheel.h
// The wheel over a 3D view moves it nearer or farther: TranslateZ3D by the wheel step, five times
// that without Shift, kept within [TranslateZ3DMin, TranslateZ3DMax]. GUI thread.
#pragma once

struct CurrentDrawSettings;

inline constexpr double kUnshiftedWheelFactor = 5;

void StepViewDistance(CurrentDrawSettings& settings, double wheel, bool shift);
