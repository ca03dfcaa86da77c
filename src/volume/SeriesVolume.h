// volume/SeriesVolume.h
// A scan volume filled from an ITK image: the registration's inputs, resampled results and
// difference images. SetImage takes the image's geometry (spacing, size, direction as the inverse
// registration transform), turns its pixels into floats 0..1 and sets the window and scan
// threshold for the pixel type; the name becomes the volume's and its cache key is computed.
//
// Held by a std::shared_ptr. Filled on the registration thread, uploaded by the volume set on the
// GL thread; the volume lock guards the transforms.
#pragma once

#include <cstdint>
#include <string>

#include <itkImage.h>

#include "volume/BasicVolumeTexture.h"

class SeriesVolume : public BasicVolumeTexture {
 public:
  using FloatImage = itk::Image<float, 3>;
  using UnsignedShortImage = itk::Image<uint16_t, 3>;
  using ShortImage = itk::Image<int16_t, 3>;
  using ByteImage = itk::Image<uint8_t, 3>;

  const char* GetNameOfClass() const override { return "SeriesVolume"; }

  // Each returns false, changing nothing, for an empty image pointer. The pointer's reference is
  // released on return either way.
  // Float: values outside 0..1, or spread below 0.5, are rescaled to 0..1 first; the range
  // records the spread s before rescaling (s*1000 below 51.2, s*100 below 512, else s).
  virtual bool SetImage(const std::string& name, FloatImage::Pointer image, int32_t rescale_option);
  // Unsigned 16-bit: pixel / 65535; window and threshold from the image's minimum and maximum.
  virtual bool SetImage(const std::string& name, UnsignedShortImage::Pointer image);
  // Signed 16-bit: pixel / 32767; the window minimum is not below 0.
  virtual bool SetImage(const std::string& name, ShortImage::Pointer image);
  // 8-bit: pixel / 255, LUMINANCE8, range 256, threshold 1.
  virtual bool SetImage(const std::string& name, ByteImage::Pointer image);

 private:
  // Spacing, dimensions and direction of the image; voxels sized to its largest region.
  template <class Image>
  void TakeGeometry(const Image& image);
};
