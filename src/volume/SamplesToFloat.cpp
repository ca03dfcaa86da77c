#include "volume/SamplesToFloat.h"

#include <dcmtk/dcmimgle/dipixel.h>

#include <algorithm>
#include <cstdint>

namespace {
template <typename Sample>
void SamplesToFloat(size_t first, size_t count, const void* source, float* destination,
                    double slope, double intercept) {
  const Sample* samples = static_cast<const Sample*>(source) + first;
  if (slope == 1 && intercept == 0) {
    for (size_t i = 0; i < count; ++i) destination[i] = static_cast<float>(samples[i]);
    return;
  }
  // In double from the sample itself: a 32-bit sample is not rounded to a float before it is
  // mapped.
  for (size_t i = 0; i < count; ++i)
    destination[i] = static_cast<float>(static_cast<double>(samples[i]) * slope + intercept);
}
}  // namespace

bool InterDataToFloat(const DiPixel& pixels, size_t first, size_t capacity, float* destination,
                      size_t& written, double slope, double intercept) {
  written = 0;
  const void* data = pixels.getData();
  if (data == nullptr) return false;
  const size_t count =
      first < pixels.getCount() ? std::min<size_t>(pixels.getCount() - first, capacity) : 0;
  switch (pixels.getRepresentation()) {
    case EPR_Uint8: SamplesToFloat<uint8_t>(first, count, data, destination, slope, intercept); break;
    case EPR_Sint8: SamplesToFloat<int8_t>(first, count, data, destination, slope, intercept); break;
    case EPR_Uint16: SamplesToFloat<uint16_t>(first, count, data, destination, slope, intercept); break;
    case EPR_Sint16: SamplesToFloat<int16_t>(first, count, data, destination, slope, intercept); break;
    case EPR_Uint32: SamplesToFloat<uint32_t>(first, count, data, destination, slope, intercept); break;
    case EPR_Sint32: SamplesToFloat<int32_t>(first, count, data, destination, slope, intercept); break;
    default: return false;
  }
  written = count;
  return true;
}
