// volume/ImportDicomImage.h
// One filed DICOM file in the import tree: its record, its decoder once made, and the geometry
// read from it (position, orientation, spacing, frame count) that orders and assembles a series.
// Owned by its ImportDicomSeries; any thread: the record and decoder under the record lock, the
// numbers under the geometry lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "core/LazyLock.h"

class DcmTagKey;
class DicomImage;
class ImageRecord;
class ImportDicomSeries;
struct FunctionalGroupFrames;

// Nine values, row by row; column 0 is the row direction, 1 the column direction, 2 the normal.
using DirectionMatrix = std::array<double, 9>;

class ImportDicomImage : public std::enable_shared_from_this<ImportDicomImage> {
 public:
  ImportDicomImage(const std::shared_ptr<ImportDicomSeries>& parent, std::shared_ptr<ImageRecord> record);
  ~ImportDicomImage();
  ImportDicomImage(const ImportDicomImage&) = delete;
  ImportDicomImage& operator=(const ImportDicomImage&) = delete;

  std::shared_ptr<ImportDicomSeries> GetParent() const { return parent_.lock(); }
  std::shared_ptr<ImageRecord> GetRecord();
  // "" without a record. An object of functional groups (an Enhanced CT) that leaves its geometry
  // and rescale off its top level gives its first frame's (FrameGroupText).
  std::string GetString(const DcmTagKey& tag);

  // Reads the numbers below from the dataset; false without a record.
  bool ParseGeometry();
  // Makes the decoder once (parsing the geometry first) and raises ImageLoaded; false when there
  // is no record or no decoder could be made. The decoder's own status is the caller's to judge.
  bool LoadDicomImage();
  // The decoder, loading it first when needed; empty when that fails.
  std::shared_ptr<DicomImage> GetDicomImage();
  // Lets the decoder go (its decoded samples with it) once they have been copied out; the next
  // GetDicomImage makes a new one.
  void ReleaseDicomImage();

  std::array<int32_t, 3> GetDimensions();  // columns, rows, 1
  bool HasPixels();                        // rows and columns above zero: an image, not a report
  std::array<double, 3> GetOrigin();       // Image Position (Patient), rounded to 4 places
  DirectionMatrix GetDirection();          // all zeros without Image Orientation (Patient)
  std::array<double, 3> GetSpacing();      // column spacing, row spacing, slice thickness
  float GetSlicePosition();                // the origin along the normal
  int32_t GetNumberOfFrames();             // at least 1 once parsed
  int32_t GetAcquisitionNumber();          // -1 until parsed
  int32_t GetInstanceNumber();             // -1 until parsed
  // For an object of functional groups: each frame's Image Position (Patient), rounded to 4
  // places, once FrameGroupsProblem finds nothing; empty for any other object.
  std::vector<std::array<double, 3>> GetFramePositions();
  // For an object of functional groups: why its frames do not form one volume, "" when they do
  // (FrameGroupsVolumeProblem) or when it has none.
  std::string GetFrameGroupsProblem();

  boost::signals2::signal<void(std::shared_ptr<ImportDicomImage>)> ImageLoaded;

 private:
  std::weak_ptr<ImportDicomSeries> parent_;
  LazyLock recordLock_;
  std::shared_ptr<ImageRecord> record_;
  std::shared_ptr<DicomImage> dicomImage_;

  LazyLock geometryLock_;
  int32_t acquisitionNumber_ = -1;
  int32_t instanceNumber_ = -1;
  std::array<int32_t, 3> dimensions_{};
  std::array<double, 3> origin_{};
  DirectionMatrix direction_{};
  std::array<double, 3> spacing_{};
  float slicePosition_ = 0;
  int32_t numberOfFrames_ = 0;
  std::shared_ptr<const FunctionalGroupFrames> frameGroups_;  // null for an object without them
  std::string frameGroupsProblem_;
};

// Rounds each value to four decimal places, halves upward.
template <size_t N>
void RoundTo4Places(std::array<double, N>& values);

// The order of a sorted series: by slice position (positions that are not numbers last), then by
// instance number when neither image has an acquisition number, else by acquisition number.
bool CompareImages(const std::shared_ptr<ImportDicomImage>& a, const std::shared_ptr<ImportDicomImage>& b);
