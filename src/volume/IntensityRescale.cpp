#include "volume/IntensityRescale.h"

#include <algorithm>

#include <itkRescaleIntensityImageFilter.h>

#include "core/Log.h"
#include "volume/VolumeImage.h"

void RescaleToUnitRange(float* voxels, const Vector3i& dimensions) {
  const double unit_spacing[3] = {1, 1, 1};
  const double zero_origin[3] = {0, 0, 0};
  const VolumeImage::Pointer image = WrapVoxels(voxels, dimensions, unit_spacing, zero_origin);
  const std::size_t count = image->GetLargestPossibleRegion().GetNumberOfPixels();

  auto rescale = itk::RescaleIntensityImageFilter<VolumeImage, VolumeImage>::New();
  rescale->SetInput(image);
  rescale->SetOutputMinimum(0.0f);
  rescale->SetOutputMaximum(1.0f);
  rescale->InPlaceOn();
  try {
    rescale->Update();
  } catch (const itk::ExceptionObject& error) {
    LOG_FAILURE("RescaleToUnitRange", error.GetDescription());
    return;
  }
  // In place the filter wrote into the buffer itself; otherwise its result is copied back.
  const float* result = rescale->GetOutput()->GetBufferPointer();
  if (result != voxels) std::copy(result, result + count, voxels);
}
