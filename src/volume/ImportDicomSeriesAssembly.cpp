// The assembly of a series into one float volume: ImportDicomSeries::LoadVolume and
// ImportDicomSeries::LoadMultiFrameVolume. Called on one thread, which decodes the images with
// helpers of its own; the volume it returns is the caller's alone.
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <itkMultiplyImageFilter.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "core/Log.h"
#include "core/ParallelFor.h"
#include "core/StringHelpers.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomSeries.h"
#include "volume/SamplesToFloat.h"

namespace {
using ImageList = std::vector<std::shared_ptr<ImportDicomImage>>;

bool HasNaN(const DirectionMatrix& direction) {
  return std::any_of(direction.begin(), direction.end(), [](double v) { return std::isnan(v); });
}

// The orientation most images share; among equally common ones the first in row-by-row order.
// An orientation holding a value that is not a number matches no image, not even its own.
bool ChooseOrientation(const ImageList& images, DirectionMatrix& chosen) {
  std::map<DirectionMatrix, size_t> counts;
  for (const auto& image : images) {
    const DirectionMatrix direction = image->GetDirection();
    if (!HasNaN(direction)) ++counts[direction];
  }
  size_t best = 0;
  for (const auto& [direction, count] : counts) {
    if (count > best) {
      best = count;
      chosen = direction;
    }
  }
  return best > 0;
}

// Names an image in log lines: its SOP Instance UID and its instance number.
std::string ImageName(ImportDicomImage& image) {
  return image.GetString(DCM_SOPInstanceUID) + " (instance " + IntToString(image.GetInstanceNumber()) + ")";
}

// Writes the image's samples into its plane; an image that cannot be decoded, is not greyscale
// or has fewer samples than the plane leaves the plane at 0 and is reported.
void FillPlane(ImportDicomImage& image, float* plane, size_t plane_size) {
  const std::shared_ptr<DicomImage> decoded = image.GetDicomImage();
  const EI_Status status = decoded ? decoded->getStatus() : EIS_InvalidDocument;
  std::string reason;
  size_t written = 0;
  if (status != EIS_Normal) {
    std::cerr << "Error: cannot load DICOM image (" << DicomImage::getString(status) << ")" << std::endl;
    reason = DicomImage::getString(status);
  } else if (!decoded->isMonochrome() || decoded->getInterData() == nullptr) {
    reason = "not a greyscale image";
  } else if (decoded->getInterData()->getCount() < plane_size) {
    reason = "its size differs from the series' first image";
  } else if (!InterDataToFloat(*decoded->getInterData(), plane_size, plane, written)) {
    reason = "unknown sample kind";
  }
  std::fill(plane + written, plane + plane_size, 0.0f);
  if (!reason.empty()) Log("Image " + ImageName(image) + " left empty: " + reason);
  image.ReleaseDicomImage();
  if (const std::shared_ptr<ImageRecord> record = image.GetRecord()) record->RemoveDecodedRepresentations();
}

FloatVolume::Pointer NewVolume(const std::array<int32_t, 3>& size, const VolumeStorage& storage) {
  FloatVolume::Pointer volume = FloatVolume::New();
  FloatVolume::SizeType extent;
  for (int i = 0; i < 3; ++i) extent[i] = static_cast<FloatVolume::SizeValueType>(size[i]);
  volume->SetRegions(FloatVolume::RegionType(extent));
  if (storage) {
    const size_t count = extent[0] * extent[1] * extent[2];
    volume->GetPixelContainer()->SetImportPointer(storage(count), count, false);
  } else {
    volume->Allocate();  // not cleared: every plane is written or zeroed once
  }
  return volume;
}

// Images without Image Orientation (Patient) have an all-zero direction, which ITK refuses as
// singular; such a volume keeps ITK's identity direction (the scan volume keeps no direction).
void SetDirection(FloatVolume& volume, const DirectionMatrix& d) {
  const double determinant = d[0] * (d[4] * d[8] - d[5] * d[7]) - d[1] * (d[3] * d[8] - d[5] * d[6]) +
                             d[2] * (d[3] * d[7] - d[4] * d[6]);
  if (determinant == 0 || !std::isfinite(determinant)) return;
  FloatVolume::DirectionType matrix;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned column = 0; column < 3; ++column) matrix(row, column) = d[row * 3 + column];
  volume.SetDirection(matrix);
}

template <typename Assemble>
FloatVolume::Pointer CatchingFailures(Assemble assemble) {
  try {
    return assemble();
  } catch (const itk::ExceptionObject& e) {
    Log(MakeString(e.GetLocation()) + "(" + UIntToString(e.GetLine()) + "): " + MakeString(e.GetDescription()));
  } catch (...) {
    Log("Unknown exception 2");
  }
  return nullptr;
}
}  // namespace

FloatVolume::Pointer ImportDicomSeries::LoadVolume(const VolumeStorage& storage) {
  return CatchingFailures([&] { return AssembleVolume(storage); });
}

FloatVolume::Pointer ImportDicomSeries::LoadMultiFrameVolume(const VolumeStorage& storage) {
  return CatchingFailures([&] { return AssembleMultiFrameVolume(storage); });
}

FloatVolume::Pointer ImportDicomSeries::AssembleVolume(const VolumeStorage& storage) {
  SortImages();
  ImageList images = GetChildren();
  if (images.empty()) return nullptr;
  if (images.size() == 1 && IsMultiFrame()) return AssembleMultiFrameVolume(storage);

  DirectionMatrix orientation{};
  if (!ChooseOrientation(images, orientation)) return nullptr;
  images.erase(std::remove_if(images.begin(), images.end(),
                              [&](const auto& image) { return image->GetDirection() != orientation; }),
               images.end());
  std::sort(images.begin(), images.end(), CompareImages);

  const std::array<int32_t, 3> first_size = images.front()->GetDimensions();
  const size_t plane_size = static_cast<size_t>(first_size[0]) * static_cast<size_t>(first_size[1]);
  if (plane_size == 0) {
    Log("Image " + ImageName(*images.front()) + " has no rows or columns");
    return nullptr;
  }
  const size_t count = images.size();
  FloatVolume::Pointer volume = NewVolume({first_size[0], first_size[1], static_cast<int32_t>(count)}, storage);

  const std::array<double, 3> origin = images.front()->GetOrigin();
  std::array<double, 3> spacing = images.front()->GetSpacing();
  if (count > 1) {
    const std::array<double, 3> last = images.back()->GetOrigin();
    const double distance = std::sqrt((last[0] - origin[0]) * (last[0] - origin[0]) +
                                      (last[1] - origin[1]) * (last[1] - origin[1]) +
                                      (last[2] - origin[2]) * (last[2] - origin[2]));
    // Coincident ends, or an end without a position, leave the slice thickness.
    const double between = distance / static_cast<double>(count - 1);
    if (std::isfinite(between) && between != 0) spacing[2] = between;
  }
  volume->SetOrigin(origin.data());
  volume->SetSpacing(spacing.data());
  SetDirection(*volume, orientation);

  // Each image is decoded, copied into its plane and let go on one of several threads, so that
  // only a few decoded images exist at a time.
  float* buffer = volume->GetBufferPointer();
  ParallelFor(count, [&](size_t i) {
    ImportDicomImage& image = *images[i];
    const std::array<int32_t, 3> size = image.GetDimensions();
    if (size[0] != first_size[0] || size[1] != first_size[1]) {
      Log("Image " + ImageName(image) + " left empty: its size differs from the series' first image");
      std::fill(buffer + i * plane_size, buffer + (i + 1) * plane_size, 0.0f);
      return;
    }
    FillPlane(image, buffer + i * plane_size, plane_size);
  });
  return volume;
}

FloatVolume::Pointer ImportDicomSeries::AssembleMultiFrameVolume(const VolumeStorage& storage) {
  const ImageList images = GetChildren();
  if (images.empty() || images.front()->GetNumberOfFrames() <= 1) {
    Log("Unable to load multi-frame image.");
    return nullptr;
  }
  ImportDicomImage& image = *images.front();
  const std::shared_ptr<DicomImage> decoded = image.GetDicomImage();
  if (!decoded || decoded->getStatus() != EIS_Normal || !decoded->isMonochrome() ||
      decoded->getInterData() == nullptr) {
    Log("Unable to Load DicomImage for Multi-frame import");
    return nullptr;
  }
  FloatVolume::Pointer volume =
      NewVolume({static_cast<int32_t>(decoded->getWidth()), static_cast<int32_t>(decoded->getHeight()),
                 static_cast<int32_t>(decoded->getNumberOfFrames())},
                storage);
  volume->SetOrigin(image.GetOrigin().data());
  volume->SetSpacing(image.GetSpacing().data());
  SetDirection(*volume, image.GetDirection());

  const size_t voxel_count = volume->GetPixelContainer()->Size();
  size_t written = 0;
  InterDataToFloat(*decoded->getInterData(), voxel_count, volume->GetBufferPointer(), written);
  std::fill(volume->GetBufferPointer() + written, volume->GetBufferPointer() + voxel_count, 0.0f);
  if (const std::shared_ptr<ImageRecord> record = image.GetRecord()) record->RemoveDecodedRepresentations();

  const std::string scaling = image.GetString(DCM_DoseGridScaling);
  if (scaling.empty() || !IsNumber(scaling) || ToDouble(scaling) <= 0) return volume;
  using Multiply = itk::MultiplyImageFilter<FloatVolume, FloatVolume, FloatVolume>;
  Multiply::Pointer multiply = Multiply::New();
  multiply->SetInput(volume);
  multiply->SetConstant(static_cast<float>(ToDouble(scaling)));
  multiply->InPlaceOn();
  multiply->Update();
  return multiply->GetOutput();
}
