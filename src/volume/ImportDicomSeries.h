// volume/ImportDicomSeries.h
// A series of the import tree: its UID, number, date, time, modality, laterality, description and
// patient position, the window stated by its first dataset, and its images in arrival order until
// sorted, each object (SOP Instance UID) once. LoadVolume assembles the images into one float
// volume (ImportDicomSeriesAssembly.cpp, on SeriesAssembly).
// Owned by its ImportDicomStudy; any thread (see ImportDicomLevel). The window is written once
// while the series is made, before any other thread can reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "volume/ImportDicomImage.h"
#include "volume/ImportDicomLevel.h"

class DcmDataset;
class ImportDicomStudy;
struct AssemblyNotes;

// Declared here without ITK's headers, so that the import tree builds where they cannot be
// compiled; whoever uses a volume's members includes <itkImage.h>.
namespace itk {
template <typename TPixel, unsigned int VImageDimension>
class Image;
template <typename TObjectType>
class SmartPointer;
}  // namespace itk
using FloatVolume = itk::Image<float, 3>;
using FloatVolumePointer = itk::SmartPointer<FloatVolume>;
// Where an assembled volume keeps its samples: given their count, memory for them that the caller
// owns and keeps while it uses the volume. Empty: the volume allocates its own.
using VolumeStorage = std::function<float*(size_t count)>;

class ImportDicomSeries : public ImportDicomLevel<ImportDicomStudy, ImportDicomImage>,
                          public std::enable_shared_from_this<ImportDicomSeries> {
 public:
  // Sets the parent, records the series attributes and reads the window of the dataset
  // (Window Center 0 and Window Width 1000 when the dataset has none).
  void Initialise(const std::shared_ptr<ImportDicomStudy>& parent, DcmDataset& dataset);
  // Appends one image holding the dataset, its geometry parsed; source names its file. False,
  // and nothing appended, when an image of the same SOP Instance UID is already here; *filed_as,
  // when given, then names that image's file.
  bool AddImage(const std::shared_ptr<DcmDataset>& dataset, const std::string& source = "",
                std::string* filed_as = nullptr);
  // Sorts the images in place with CompareImages.
  void SortImages();
  // The image at that index, which must be below the image count.
  std::shared_ptr<ImportDicomImage> GetImage(size_t index);
  // True when every image has more than one frame (also for no image).
  bool IsMultiFrame();

  // The images as one volume, one plane per frame of the images of the most common orientation
  // (on a tie the one nearest axial), in order along the slice normal; a single multi-frame image
  // gives one plane per frame.
  // Empty when the series cannot be assembled, with the reason in the user's words in *refusal
  // when given (for example "two images at position z = 12.5 mm"). What an assembled volume shows
  // otherwise than scanned is logged and, when notes is given, put there.
  FloatVolumePointer LoadVolume(const VolumeStorage& storage = nullptr, std::string* refusal = nullptr,
                                AssemblyNotes* notes = nullptr);
  FloatVolumePointer LoadMultiFrameVolume(const VolumeStorage& storage = nullptr, std::string* refusal = nullptr,
                                          AssemblyNotes* notes = nullptr);

  double WindowCenter() const { return windowCenter_; }
  double WindowWidth() const { return windowWidth_; }

  boost::signals2::signal<void(std::shared_ptr<ImportDicomImage>)> ImageAdded;

 private:
  // The directory's DicomDirectory::RereadLength; 0 when the series is not (or no longer) in one.
  uint32_t DirectoryRereadLength() const;
  // The most negative float: not read yet. Written once while the series is made, before it is
  // reachable from any other thread.
  double windowCenter_ = std::numeric_limits<float>::lowest();
  double windowWidth_ = std::numeric_limits<float>::lowest();
  std::map<std::string, std::string>
      sourceOfUid_;  // SOP Instance UID -> file, of the images filed; under the list lock
};
