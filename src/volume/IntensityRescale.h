// volume/IntensityRescale.h
// Voxel intensities rescaled with ITK's RescaleIntensityImageFilter. Stateless; any thread.
#pragma once

#include "volume/VolumeVectors.h"

// Rescales the grid's voxels (x*y*z floats, x fastest) to 0..1 in place: the buffer is wrapped as
// an itk::Image<float,3> without copying and the filter writes back into it.
void RescaleToUnitRange(float* voxels, const Vector3i& dimensions);
