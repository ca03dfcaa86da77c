#include "volume/IntensityRescale.h"

#include <limits>

#include <itkMath.h>

FloatRange RangeOfValues(const float* values, std::size_t count) {
  FloatRange range{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
  for (std::size_t i = 0; i < count; ++i) {
    const float value = values[i];
    if (value > range.highest) range.highest = value;
    if (value < range.lowest) range.lowest = value;
  }
  return range;
}

void RescaleToUnitRange(float* voxels, const Vector3i& dimensions) {
  if (dimensions.x <= 0 || dimensions.y <= 0 || dimensions.z <= 0) return;
  const std::size_t count = static_cast<std::size_t>(dimensions.x) * dimensions.y * dimensions.z;
  RescaleToUnitRange(voxels, count, RangeOfValues(voxels, count));
}

void RescaleToUnitRange(float* voxels, std::size_t count, const FloatRange& range) {
  // The filter's own arithmetic, in double: a flat range maps by its value alone, and an all-zero
  // one to 0. The filter runs the same operations per voxel, so the floats come out bit for bit.
  constexpr double kOutputMinimum = 0.0, kOutputMaximum = 1.0;
  double scale = 0.0;
  if (itk::Math::NotAlmostEquals(range.lowest, range.highest))
    scale = (kOutputMaximum - kOutputMinimum) /
            (static_cast<double>(range.highest) - static_cast<double>(range.lowest));
  else if (itk::Math::NotAlmostEquals(range.highest, 0.0f))
    scale = (kOutputMaximum - kOutputMinimum) / static_cast<double>(range.highest);
  const double shift = kOutputMinimum - static_cast<double>(range.lowest) * scale;
  for (std::size_t i = 0; i < count; ++i) {
    auto result = static_cast<float>(static_cast<double>(voxels[i]) * scale + shift);
    result = result > 1.0f ? 1.0f : result;
    result = result < 0.0f ? 0.0f : result;
    voxels[i] = result;
  }
}
