/*
 * Adds a wheel step to the view distance in place and clamps it: from 10, a wheel of 2 gives 20,
 * or 12 with Shift, if the limits allow.
 */
#include "atlas/ViewDistanceWheel.h"

#include "atlas/CurrentDrawSettings.h"

void StepViewDistance(CurrentDrawSettings& settings, double wheel, bool shift) {
  const double step = wheel * (shift ? 1 : kUnshiftedWheelFactor);
  float& distance = settings.TranslateZ3D;
  distance = static_cast<float>(distance + step);
  if (distance <= settings.TranslateZ3DMin)
    distance = settings.TranslateZ3DMin;
  else if (distance >= settings.TranslateZ3DMax)
    distance = settings.TranslateZ3DMax;
}
