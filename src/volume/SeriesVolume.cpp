#include "volume/SeriesVolume.h"

#include <cmath>

#include <itkImageRegionConstIterator.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkRescaleIntensityImageFilter.h>

namespace {
template <class Image>
void MinimumMaximumOf(const Image& image, double& lowest, double& highest) {
  auto calculator = itk::MinimumMaximumImageCalculator<Image>::New();
  calculator->SetImage(&image);
  calculator->Compute();
  lowest = static_cast<double>(calculator->GetMinimum());
  highest = static_cast<double>(calculator->GetMaximum());
}

// One float per pixel, x fastest, each pixel divided by scale (in floating point).
template <class Image>
void CopyPixels(const Image& image, double divisor, std::vector<float>& voxels) {
  itk::ImageRegionConstIterator<Image> pixel(&image, image.GetLargestPossibleRegion());
  std::size_t i = 0;
  for (pixel.GoToBegin(); !pixel.IsAtEnd() && i < voxels.size(); ++pixel, ++i)
    voxels[i] = static_cast<float>(static_cast<double>(pixel.Get()) / divisor);
}

// The integer range of a float image's spread: finer steps for small spreads.
int32_t RangeOfSpread(double spread) {
  if (spread < 51.2) return static_cast<int32_t>(spread * 1000);
  if (spread < 512) return static_cast<int32_t>(spread * 100);
  return static_cast<int32_t>(spread);
}
}  // namespace

template <class Image>
void SeriesVolume::TakeGeometry(const Image& image) {
  const auto& image_spacing = image.GetSpacing();
  spacing = {image_spacing[0], image_spacing[1], image_spacing[2]};
  const auto size = image.GetLargestPossibleRegion().GetSize();
  dimensions = {static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]),
                static_cast<int32_t>(size[2])};
  // The direction's rows become the matrix's columns: the volume's inverse registration transform.
  const auto& direction = image.GetDirection();
  glm::dmat4 matrix(1.0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) matrix[row][column] = direction[row][column];
  SetRegistrationMatrix(matrix);
  ResizeVoxels();
}

bool SeriesVolume::SetImage(const std::string& series_name, FloatImage::Pointer image,
                            int32_t rescale_option) {
  if (!image) return false;
  double lowest = 0, highest = 0;
  MinimumMaximumOf(*image, lowest, highest);
  const double spread = std::fabs(highest - lowest);
  if (lowest < 0 || highest > 1 || highest - lowest < 0.5) {
    auto rescale = itk::RescaleIntensityImageFilter<FloatImage, FloatImage>::New();
    rescale->SetInput(image);
    rescale->SetOutputMinimum(0.0f);
    rescale->SetOutputMaximum(1.0f);
    rescale->Update();
    image = rescale->GetOutput();
  }
  minimum = 0;
  maximum = 1;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  internal_format = glformat::kLuminance16;
  range = RangeOfSpread(spread);
  scan_threshold = 0.01f;
  SetWindowMinimum(0);
  SetWindowMaximum(1);
  TakeGeometry(*image);
  CopyPixels(*image, 1.0, voxels);
  name = series_name;
  ComputeCacheKey();
  return true;
}

bool SeriesVolume::SetImage(const std::string& series_name, UnsignedShortImage::Pointer image) {
  if (!image) return false;
  double lowest = 0, highest = 0;
  MinimumMaximumOf(*image, lowest, highest);
  minimum = 0;
  maximum = 65535;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  internal_format = glformat::kLuminance16;
  range = 65535;
  scan_threshold = static_cast<float>(lowest / 65535);
  SetWindowMinimum(static_cast<float>(lowest / 65535));
  SetWindowMaximum(static_cast<float>(highest / 65535));
  TakeGeometry(*image);
  CopyPixels(*image, 65535.0, voxels);
  name = series_name;
  ComputeCacheKey();
  return true;
}

bool SeriesVolume::SetImage(const std::string& series_name, ShortImage::Pointer image) {
  if (!image) return false;
  double lowest = 0, highest = 0;
  MinimumMaximumOf(*image, lowest, highest);
  minimum = 0;
  maximum = 32767;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  internal_format = glformat::kLuminance16;
  range = 32767;
  scan_threshold = static_cast<float>(lowest / 32767);
  SetWindowMinimum(static_cast<float>(lowest / 32767));  // the setter keeps it at 0 or above
  SetWindowMaximum(static_cast<float>(highest / 32767));
  TakeGeometry(*image);
  CopyPixels(*image, 32767.0, voxels);
  name = series_name;
  ComputeCacheKey();
  return true;
}

bool SeriesVolume::SetImage(const std::string& series_name, ByteImage::Pointer image) {
  if (!image) return false;
  minimum = 0;
  maximum = 255;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  internal_format = glformat::kLuminance8;
  range = 256;
  scan_threshold = 1.0f;
  SetWindowMinimum(0);
  SetWindowMaximum(1);
  TakeGeometry(*image);
  CopyPixels(*image, 255.0, voxels);
  name = series_name;
  ComputeCacheKey();
  return true;
}
