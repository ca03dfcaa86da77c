// volume/VolumeImage.h
// A scan volume's voxels as an ITK image for the registration runs, without copying: the image's
// pixel buffer is the volume's own voxel array, which the image does not own. Made under the
// volume's lock; the volume must keep its voxels (and not resize them) while the image is used.
#pragma once

#include <itkImage.h>

#include <memory>

class BasicVolumeTexture;

using VolumeImage = itk::Image<float, 3>;

// Region = the whole grid, spacing = the volume's, origin = half its physical extent per axis.
// nullptr when the volume holds no voxels for its dimensions (after Upload released them).
VolumeImage::Pointer MakeVolumeImage(const std::shared_ptr<BasicVolumeTexture>& volume);
