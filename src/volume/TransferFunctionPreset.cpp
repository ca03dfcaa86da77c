/*
 * Builds a shared control point, copying the four colour bytes and storing position and opacity as
 * given, without clamping to 0..1.
 */
#include "volume/TransferFunctionPreset.h"

std::shared_ptr<TransferFunctionPreset> MakeTransferFunctionPreset(float position, float opacity,
                                                                   const uint8_t color[4]) {
  auto preset = std::make_shared<TransferFunctionPreset>();
  preset->position = position;
  preset->opacity = opacity;
  for (int i = 0; i < 4; ++i) preset->color[i] = color[i];
  return preset;
}
