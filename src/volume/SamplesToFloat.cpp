#include "volume/SamplesToFloat.h"

#include <dcmtk/dcmimgle/dipixel.h>

#include <algorithm>
#include <cstdint>

namespace {
template <typename Sample>
void SamplesToFloat(size_t first, size_t count, const void* source, float* destination) {
  const Sample* samples = static_cast<const Sample*>(source) + first;
  for (size_t i = 0; i < count; ++i) destination[i] = static_cast<float>(samples[i]);
}
}  // namespace

bool InterDataToFloat(const DiPixel& pixels, size_t first, size_t capacity, float* destination,
                      size_t& written) {
  written = 0;
  const void* data = pixels.getData();
  if (data == nullptr) return false;
  const size_t count =
      first < pixels.getCount() ? std::min<size_t>(pixels.getCount() - first, capacity) : 0;
  switch (pixels.getRepresentation()) {
    case EPR_Uint8: SamplesToFloat<uint8_t>(first, count, data, destination); break;
    case EPR_Sint8: SamplesToFloat<int8_t>(first, count, data, destination); break;
    case EPR_Uint16: SamplesToFloat<uint16_t>(first, count, data, destination); break;
    case EPR_Sint16: SamplesToFloat<int16_t>(first, count, data, destination); break;
    case EPR_Uint32: SamplesToFloat<uint32_t>(first, count, data, destination); break;
    case EPR_Sint32: SamplesToFloat<int32_t>(first, count, data, destination); break;
    default: return false;
  }
  written = count;
  return true;
}
