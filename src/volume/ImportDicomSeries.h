// volume/ImportDicomSeries.h
// A series of the import tree: its UID, number, date, time, modality, laterality, description and
// patient position, the window stated by its first dataset, and its images in arrival order until
// sorted. LoadVolume assembles the images into one float volume (ImportDicomSeriesAssembly.cpp).
// Owned by its ImportDicomStudy; any thread (see ImportDicomLevel). The window is written once
// while the series is made, before any other thread can reach it.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <itkImage.h>

#include "volume/ImportDicomImage.h"
#include "volume/ImportDicomLevel.h"

class DcmDataset;
class ImportDicomStudy;

using FloatVolume = itk::Image<float, 3>;
// Where an assembled volume keeps its samples: given their count, memory for them that the caller
// owns and keeps while it uses the volume. Empty: the volume allocates its own.
using VolumeStorage = std::function<float*(size_t count)>;

class ImportDicomSeries : public ImportDicomLevel<ImportDicomStudy, ImportDicomImage>,
                          public std::enable_shared_from_this<ImportDicomSeries> {
 public:
  // Sets the parent, records the series attributes and reads the window of the dataset
  // (Window Center 0 and Window Width 1000 when the dataset has none).
  void Initialise(const std::shared_ptr<ImportDicomStudy>& parent, DcmDataset& dataset);
  // Appends one image holding the dataset, its geometry parsed; no check for a file filed twice.
  void AddImage(const std::shared_ptr<DcmDataset>& dataset);
  // Sorts the images in place with CompareImages.
  void SortImages();
  // The image at that index, which must be below the image count.
  std::shared_ptr<ImportDicomImage> GetImage(size_t index);
  // True when every image has more than one frame (also for no image).
  bool IsMultiFrame();

  // The images as one volume, one plane per image of the most common orientation in sorted
  // order; a single multi-frame image gives one plane per frame. Empty on failure.
  FloatVolume::Pointer LoadVolume(const VolumeStorage& storage = nullptr);
  FloatVolume::Pointer LoadMultiFrameVolume(const VolumeStorage& storage = nullptr);

  double WindowCenter() const { return windowCenter_; }
  double WindowWidth() const { return windowWidth_; }

  boost::signals2::signal<void(std::shared_ptr<ImportDicomImage>)> ImageAdded;

 private:
  FloatVolume::Pointer AssembleVolume(const VolumeStorage& storage);
  FloatVolume::Pointer AssembleMultiFrameVolume(const VolumeStorage& storage);

  // The most negative float: not read yet. Written once while the series is made, before it is
  // reachable from any other thread.
  double windowCenter_ = std::numeric_limits<float>::lowest();
  double windowWidth_ = std::numeric_limits<float>::lowest();
};
