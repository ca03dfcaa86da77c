#include "volume/IntensityRescale.h"

#include <algorithm>

#include <itkImage.h>
#include <itkImportImageFilter.h>
#include <itkRescaleIntensityImageFilter.h>

#include "core/Log.h"

void RescaleToUnitRange(float* voxels, const Vector3i& dimensions) {
  using Image = itk::Image<float, 3>;
  using Importer = itk::ImportImageFilter<float, 3>;
  Importer::SizeType size;
  size[0] = static_cast<itk::SizeValueType>(dimensions.x);
  size[1] = static_cast<itk::SizeValueType>(dimensions.y);
  size[2] = static_cast<itk::SizeValueType>(dimensions.z);
  Importer::IndexType start;
  start.Fill(0);
  const std::size_t count = size[0] * size[1] * size[2];

  auto importer = Importer::New();
  importer->SetRegion(Importer::RegionType(start, size));
  importer->SetImportPointer(voxels, count, false);  // the caller keeps the buffer

  auto rescale = itk::RescaleIntensityImageFilter<Image, Image>::New();
  rescale->SetInput(importer->GetOutput());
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
