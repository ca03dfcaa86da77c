#include "volume/SeriesVolume.h"

#include <cmath>

#include <itkImageRegionConstIterator.h>

#include "platform/MemoryAdvice.h"
#include "volume/IntensityRescale.h"

namespace {
// The lowest and highest pixel, compared as ITK's minimum-maximum calculator compares them.
struct PixelRange {
  double lowest = 0, highest = 0;
};

// The image's pixels in region order (x fastest) as floats, each divided by `divisor` in double;
// the range of the pixels as they were is found in the same pass.
template <class Image>
PixelRange TakePixels(const Image& image, double divisor, std::vector<float>& voxels) {
  using Pixel = typename Image::PixelType;
  const auto& region = image.GetLargestPossibleRegion();
  // A filter that wrote straight into the voxels leaves only the range to find, in one flat pass
  // over the buffer.
  if (static_cast<const void*>(image.GetBufferPointer()) == voxels.data() &&
      voxels.size() == region.GetNumberOfPixels() && divisor == 1.0) {
    const FloatRange range = RangeOfValues(voxels.data(), voxels.size());
    return {static_cast<double>(range.lowest), static_cast<double>(range.highest)};
  }
  // Otherwise filled by appending, without a zero-filling pass first; backed by huge pages where
  // whole ones fit and by pages mapped in one call ahead of the loop, the fresh voxels' first
  // touch costs a fraction of one fault per small page.
  Pixel lowest = itk::NumericTraits<Pixel>::max();
  Pixel highest = itk::NumericTraits<Pixel>::NonpositiveMin();
  std::vector<float> taken;
  taken.reserve(region.GetNumberOfPixels());
  const std::size_t bytes = region.GetNumberOfPixels() * sizeof(float);
  platform::AdviseHugePages(taken.data(), bytes);
  platform::PrefaultPages(taken.data(), bytes);
  itk::ImageRegionConstIterator<Image> pixel(&image, region);
  for (pixel.GoToBegin(); !pixel.IsAtEnd(); ++pixel) {
    const Pixel value = pixel.Get();
    if (value > highest) highest = value;
    if (value < lowest) lowest = value;
    taken.push_back(static_cast<float>(static_cast<double>(value) / divisor));
  }
  voxels.swap(taken);
  return {static_cast<double>(lowest), static_cast<double>(highest)};
}

// The integer range of a float image's spread: finer steps for small spreads.
int32_t RangeOfSpread(double spread) {
  if (spread < 51.2) return static_cast<int32_t>(spread * 1000);
  if (spread < 512) return static_cast<int32_t>(spread * 100);
  return static_cast<int32_t>(spread);
}

// The image's spacing, dimensions, direction and pixels (each divided by `divisor`) and the name;
// the lowest and highest pixel as they were in the image.
template <class Image>
PixelRange TakeImage(SeriesVolume& volume, const std::string& name, const Image& image,
                     double divisor) {
  const auto& image_spacing = image.GetSpacing();
  volume.spacing = {image_spacing[0], image_spacing[1], image_spacing[2]};
  const auto size = image.GetLargestPossibleRegion().GetSize();
  volume.dimensions = {static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]),
                       static_cast<int32_t>(size[2])};
  // The direction's rows become the matrix's columns: the volume's inverse registration transform.
  const auto& direction = image.GetDirection();
  glm::dmat4 matrix(1.0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) matrix[row][column] = direction[row][column];
  volume.SetRegistrationMatrix(matrix);
  const PixelRange pixels = TakePixels(image, divisor, volume.voxels);
  volume.name = name;
  volume.DeferCacheKey();  // new voxels, new key, computed when something first reads it
  return pixels;
}

// A 16-bit image divided by its type's largest value; the threshold and window start at the
// pixels' range (the window setter keeps the minimum at 0 or above).
template <class Image>
void TakeScaledIntegerImage(SeriesVolume& volume, const std::string& name, const Image& image,
                            int32_t largest) {
  const PixelRange pixels = TakeImage(volume, name, image, largest);
  volume.minimum = 0;
  volume.maximum = largest;
  volume.pixel_type = glformat::kFloat;
  volume.pixel_format = glformat::kLuminance;
  volume.internal_format = glformat::kLuminance16;
  volume.range = largest;
  volume.scan_threshold = static_cast<float>(pixels.lowest / largest);
  volume.SetWindowMinimum(static_cast<float>(pixels.lowest / largest));
  volume.SetWindowMaximum(static_cast<float>(pixels.highest / largest));
}
}  // namespace

bool SeriesVolume::SetImage(const std::string& series_name, FloatImage::Pointer image,
                            int32_t rescale_option) {
  if (!image) return false;
  const PixelRange pixels = TakeImage(*this, series_name, *image, 1.0);
  const double spread = std::fabs(pixels.highest - pixels.lowest);
  // Rescaled by the range already found, without a second search.
  if (pixels.lowest < 0 || pixels.highest > 1 || pixels.highest - pixels.lowest < 0.5)
    RescaleToUnitRange(voxels.data(), voxels.size(),
                       {static_cast<float>(pixels.lowest), static_cast<float>(pixels.highest)});
  minimum = 0;
  maximum = 1;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  internal_format = glformat::kLuminance16;
  range = RangeOfSpread(spread);
  scan_threshold = 0.01f;
  SetWindowMinimum(0);
  SetWindowMaximum(1);
  return true;
}

bool SeriesVolume::SetImage(const std::string& series_name, UnsignedShortImage::Pointer image) {
  if (!image) return false;
  TakeScaledIntegerImage(*this, series_name, *image, 65535);
  return true;
}

bool SeriesVolume::SetImage(const std::string& series_name, ShortImage::Pointer image) {
  if (!image) return false;
  TakeScaledIntegerImage(*this, series_name, *image, 32767);
  return true;
}

bool SeriesVolume::SetImage(const std::string& series_name, ByteImage::Pointer image) {
  if (!image) return false;
  TakeImage(*this, series_name, *image, 255.0);
  minimum = 0;
  maximum = 255;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  internal_format = glformat::kLuminance8;
  range = 256;
  scan_threshold = 1.0f;
  SetWindowMinimum(0);
  SetWindowMaximum(1);
  return true;
}
