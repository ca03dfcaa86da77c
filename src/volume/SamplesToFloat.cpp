/*
 * Both entry points end in one loop template that takes the way to read a sample as a callable, so
 * the slope and intercept arithmetic is written once for all source types. InterDataToFloat picks
 * the element type from the pixel object's representation at run time, while StoredWordsToFloat
 * picks a reader from the word layout. DecodesAs16Bit is the test to make before
 * StoredWordsToFloat, which relies on it and does not repeat it.
 */
#include "volume/SamplesToFloat.h"

#include <dcmtk/dcmimgle/dipixel.h>

#include <algorithm>

namespace {
// Writes the float of sample(i) * slope + intercept for each i below count.
template <typename SampleAt>
void MapSamples(size_t count, SampleAt sample, float* destination, double slope, double intercept) {
  // The identity mapping skips the double arithmetic; the floats are the same as the general loop
  // would give.
  if (slope == 1 && intercept == 0) {
    for (size_t i = 0; i < count; ++i) destination[i] = static_cast<float>(sample(i));
    return;
  }
  // In double from the sample itself: a 32-bit sample is not rounded to a float before it is
  // mapped.
  for (size_t i = 0; i < count; ++i)
    destination[i] = static_cast<float>(static_cast<double>(sample(i)) * slope + intercept);
}

template <typename Sample>
void SamplesToFloat(size_t first, size_t count, const void* source, float* destination,
                    double slope, double intercept) {
  // The offset is added after the cast, so first counts samples, not bytes.
  const Sample* samples = static_cast<const Sample*>(source) + first;
  MapSamples(count, [samples](size_t i) { return samples[i]; }, destination, slope, intercept);
}
}  // namespace

bool InterDataToFloat(const DiPixel& pixels, size_t first, size_t capacity, float* destination,
                      size_t& written, double slope, double intercept) {
  written = 0;
  const void* data = pixels.getData();
  if (data == nullptr) return false;
  // The comparison guards an unsigned subtraction that would wrap for a start past the end. Of 100
  // samples, first 90 with capacity 64 gives 10; first 100 gives 0, which for integer data still
  // returns true.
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

bool DecodesAs16Bit(const StoredWordLayout& layout) {
  // The last condition keeps the shift in StoredWordsToFloat from going negative: 12 bits need a
  // high bit of at least 11.
  return layout.bits_stored > 8 && layout.bits_stored <= 16 && layout.high_bit < 16 &&
         layout.bits_stored <= layout.high_bit + 1;
}

void StoredWordsToFloat(const uint16_t* words, size_t count, const StoredWordLayout& layout,
                        float* destination, double slope, double intercept) {
  // Sixteen stored bits fill the word, so no shift or mask is needed.
  if (layout.bits_stored == 16) {
    if (layout.is_signed)
      MapSamples(count, [words](size_t i) { return static_cast<int16_t>(words[i]); }, destination, slope, intercept);
    else
      MapSamples(count, [words](size_t i) { return words[i]; }, destination, slope, intercept);
    return;
  }
  const int shift = layout.high_bit + 1 - layout.bits_stored;
  const int32_t mask = (int32_t{1} << layout.bits_stored) - 1;
  // A signed sample's top bit counts as minus its weight: 1 followed by n - 1 zeros is -2^(n-1).
  const int32_t sign = layout.is_signed ? int32_t{1} << (layout.bits_stored - 1) : 0;
  MapSamples(
      count,
      [=](size_t i) {
        // Signed 12-bit data with high bit 11 has shift 0, mask 0xFFF and sign 0x800: word 0xF800
        // masks to 2048 and becomes 2048 - 4096 = -2048. Unsigned data has sign 0, so the value
        // passes unchanged.
        const int32_t value = (words[i] >> shift) & mask;
        return (value & sign) != 0 ? value - 2 * sign : value;
      },
      destination, slope, intercept);
}
