// volume/VolumeImage.h
// A scan volume's voxels as an ITK image for the registration runs, without copying: the image's
// pixel buffer is the volume's own voxel array, which the image does not own. Made under the
// volume's lock; the volume must keep its voxels (and not resize them) while the image is used.
#pragma once

#include <itkImage.h>

#include <memory>

#include "volume/VolumeVectors.h"

class BasicVolumeTexture;

using VolumeImage = itk::Image<float, 3>;

// Region = the whole grid, spacing = the volume's, origin = half its physical extent per axis.
// nullptr when the volume holds no voxels for its dimensions (after Upload released them).
VolumeImage::Pointer MakeVolumeImage(const std::shared_ptr<BasicVolumeTexture>& volume);
// Any float voxel buffer of those dimensions (all positive) as an image over the whole grid,
// without copying; the caller keeps the buffer alive and unresized while the image is used.
VolumeImage::Pointer WrapVoxels(float* voxels, const Vector3i& dimensions,
                                const double spacing[3], const double origin[3]);
