// volume/IntensityRescale.h
// Voxel intensities rescaled to 0..1 exactly as ITK's RescaleIntensityImageFilter rescales floats
// (the same range search, scale, shift, rounding and clamping), in one pass over the caller's
// buffer without an ITK pipeline. Stateless; any thread.
#pragma once

#include <cstddef>

#include "volume/VolumeVectors.h"

// The lowest and highest of the values, compared as ITK's minimum-maximum calculator compares
// them (NaNs never win); lowest = the float maximum, highest = its lowest for no values.
struct FloatRange {
  float lowest, highest;
};
FloatRange RangeOfValues(const float* values, std::size_t count);

// Rescales the grid's voxels (x*y*z floats, x fastest) to 0..1 in place.
void RescaleToUnitRange(float* voxels, const Vector3i& dimensions);
// The same for voxels whose range the caller already found with RangeOfValues.
void RescaleToUnitRange(float* voxels, std::size_t count, const FloatRange& range);
