// volume/TransferFunctionPreset.h
// One control point of a transfer function: a normalised intensity, the opacity there and the
// colour there (its alpha byte is not used by the table). Always held by a shared pointer: the
// point list, the editor and the colour picker edit the same object. No lock of its own; the
// owning transfer function's control-point lock guards the list that holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TransferFunctionPreset {
  float position = 0;               // 0..1
  float opacity = 0;                // 0..1
  uint8_t color[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

using TransferFunctionPresetList = std::vector<std::shared_ptr<TransferFunctionPreset>>;

std::shared_ptr<TransferFunctionPreset> MakeTransferFunctionPreset(float position, float opacity,
                                                                   const uint8_t color[4]);
