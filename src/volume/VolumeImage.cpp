#include "volume/VolumeImage.h"

#include <itkImportImageFilter.h>

#include "core/LazyLock.h"
#include "volume/BasicVolumeTexture.h"

VolumeImage::Pointer MakeVolumeImage(const std::shared_ptr<BasicVolumeTexture>& volume) {
  if (!volume) return nullptr;
  ScopedLock lock(volume->Lock());
  const Vector3i& d = volume->dimensions;
  if (d.x <= 0 || d.y <= 0 || d.z <= 0) return nullptr;
  const std::size_t count = static_cast<std::size_t>(d.x) * d.y * d.z;
  if (volume->voxels.size() != count) return nullptr;

  const double spacing[3] = {volume->spacing.x, volume->spacing.y, volume->spacing.z};
  const double origin[3] = {d.x * spacing[0] / 2, d.y * spacing[1] / 2, d.z * spacing[2] / 2};
  return WrapVoxels(volume->voxels.data(), d, spacing, origin);  // the volume keeps its voxels
}

VolumeImage::Pointer WrapVoxels(float* voxels, const Vector3i& dimensions,
                                const double spacing[3], const double origin[3]) {
  using Importer = itk::ImportImageFilter<float, 3>;
  Importer::SizeType size;
  size[0] = static_cast<itk::SizeValueType>(dimensions.x);
  size[1] = static_cast<itk::SizeValueType>(dimensions.y);
  size[2] = static_cast<itk::SizeValueType>(dimensions.z);
  Importer::IndexType start;
  start.Fill(0);

  auto importer = Importer::New();
  importer->SetRegion(Importer::RegionType(start, size));
  importer->SetSpacing(spacing);
  importer->SetOrigin(origin);
  importer->SetImportPointer(voxels, size[0] * size[1] * size[2], false);  // not owned
  importer->Update();
  VolumeImage::Pointer image = importer->GetOutput();
  image->DisconnectPipeline();
  return image;
}
