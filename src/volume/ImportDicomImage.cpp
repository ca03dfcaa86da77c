/*
 * Reads the position, orientation, spacing and frame count of one DICOM dataset and makes its
 * pixel decoder on demand. ParseGeometry fills the numbers in one go under the geometry lock, and
 * the getters afterwards hand out copies. LoadDicomImage runs it again before making a decoder,
 * with the record lock already held, so the record lock comes before the geometry lock.
 * CompareImages sorts by the parsed numbers, so images have to be parsed before they are sorted.
 */
#include "volume/ImportDicomImage.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "core/StringHelpers.h"
#include "volume/FunctionalGroupFrames.h"
#include "volume/ImageRecord.h"

// Also clears the noise of values read as float: 0.7 arrives as about 0.69999999, scales to
// 6999.9999, and the floor after adding 0.5 gives 7000, so 0.7 again.
template <size_t N>
void RoundTo4Places(std::array<double, N>& values) {
  for (double& v : values) v = std::floor(v * 10000.0 + 0.5) / 10000.0;
}
// The header only declares the template, so another array size needs its own instantiation here or
// it fails to link.
template void RoundTo4Places(std::array<double, 3>&);
template void RoundTo4Places(std::array<double, 9>&);

ImportDicomImage::ImportDicomImage(const std::shared_ptr<ImportDicomSeries>& parent, std::shared_ptr<ImageRecord> record)
    : parent_(parent), record_(std::move(record)) {}

ImportDicomImage::~ImportDicomImage() {
  dicomImage_.reset();  // before the record whose dataset it points into
  record_.reset();
  recordLock_.Destroy();
  geometryLock_.Destroy();
}

std::shared_ptr<ImageRecord> ImportDicomImage::GetRecord() {
  return LockedCopy(recordLock_, record_);
}

namespace {
// Value index of a backslash-separated decimal text as ImageRecord::GetFloat reads it: 0 when
// absent or not a number.
float TextValue(const std::string& text, size_t index) {
  // For "0.5\0.7" and index 1 this gives 0.7 in float precision. The first scan only decides
  // whether the text is a number; the second produces the result.
  const std::vector<std::string> values = Split(text, '\\');
  if (index >= values.size()) return 0;
  double wide = 0;
  if (std::sscanf(values[index].c_str(), "%lf", &wide) != 1) return 0;
  float value = 0;
  std::sscanf(values[index].c_str(), "%f", &value);
  return value;
}
}  // namespace

std::string ImportDicomImage::GetString(const DcmTagKey& tag) {
  const std::shared_ptr<ImageRecord> record = GetRecord();
  if (!record) return "";
  std::string text = record->GetString(tag);
  if (!text.empty()) return text;
  // The copied pointer keeps this set of frames alive even if ParseGeometry replaces it meanwhile.
  const std::shared_ptr<const FunctionalGroupFrames> groups = LockedCopy(geometryLock_, frameGroups_);
  return groups && !groups->frames.empty() ? FrameGroupText(groups->frames.front(), tag) : text;
}

bool ImportDicomImage::ParseGeometry() {
  const std::shared_ptr<ImageRecord> record = GetRecord();
  if (!record) return false;
  FunctionalGroupFrames groups;
  const bool has_groups = record->GetFunctionalGroupFrames(groups);
  ScopedLock hold(geometryLock_);
  frameGroups_ = has_groups ? std::make_shared<const FunctionalGroupFrames>(std::move(groups)) : nullptr;
  // A value the top level leaves out is the first frame's, for an object of functional groups.
  const auto value = [&](const DcmTagKey& tag, unsigned long index) {
    // Presence decides here, not content: a tag that stands empty at the top level still goes to
    // GetFloat, whereas GetString falls back to the first frame on empty text.
    if (frameGroups_ && !frameGroups_->frames.empty() && !record->HasElement(tag))
      return TextValue(FrameGroupText(frameGroups_->frames.front(), tag), index);
    return record->GetFloat(tag, index);
  };
  acquisitionNumber_ = static_cast<int32_t>(record->GetLongInt(DCM_AcquisitionNumber));
  instanceNumber_ = static_cast<int32_t>(record->GetLongInt(DCM_InstanceNumber));
  dimensions_ = {record->GetUint16(DCM_Columns), record->GetUint16(DCM_Rows), 1};

  for (unsigned long i = 0; i < 3; ++i) origin_[i] = value(DCM_ImagePositionPatient, i);
  RoundTo4Places(origin_);

  direction_ = {};
  for (unsigned long i = 0; i < 3; ++i) {
    direction_[i * 3 + 0] = value(DCM_ImageOrientationPatient, i);      // row direction
    direction_[i * 3 + 1] = value(DCM_ImageOrientationPatient, i + 3);  // column direction
  }
  RoundTo4Places(direction_);
  // The normal is the cross product of the already rounded row and column directions and is not
  // rounded itself. Row (1,0,0) and column (0,1,0) give (0,0,1); without an orientation it stays
  // zero.
  const double r0 = direction_[0], r1 = direction_[3], r2 = direction_[6];
  const double c0 = direction_[1], c1 = direction_[4], c2 = direction_[7];
  direction_[2] = r1 * c2 - r2 * c1;
  direction_[5] = r2 * c0 - r0 * c2;
  direction_[8] = r0 * c1 - r1 * c0;

  // DICOM lists the row spacing first, so the two are swapped to match the x, y order: "0.5\0.7"
  // becomes 0.7 along x and 0.5 along y.
  spacing_ = {value(DCM_PixelSpacing, 1), value(DCM_PixelSpacing, 0), value(DCM_SliceThickness, 0)};
  if (spacing_[2] <= 0) {
    // An RT dose grid states its slice distance as the offsets of its frames instead.
    const std::vector<std::string> offsets = Split(record->GetString(DCM_GridFrameOffsetVector), '\\');
    // Offsets "0\2.5\5" give 2.5, and the absolute value covers descending ones. With fewer than
    // two offsets, or a first one that is not a number, the thickness stays as read.
    double first = 0;
    if (offsets.size() > 1 && std::sscanf(offsets[0].c_str(), "%lf", &first) == 1)
      spacing_[2] = std::abs(static_cast<double>(ToFloat(offsets[1])) -
                             static_cast<double>(ToFloat(offsets[0])));
  }
  RoundTo4Places(spacing_);

  // Dot product of origin and normal: origin (10, 20, -30.5) with normal (0,0,1) gives -30.5. With
  // a zero normal finite origins all give 0, which leaves the order to the later keys of
  // CompareImages.
  float position = 0;
  for (int i = 0; i < 3; ++i)
    position = static_cast<float>(static_cast<double>(position) + origin_[i] * direction_[i * 3 + 2]);
  slicePosition_ = position;

  // A count an int cannot hold is not wrapped into a small one: the assembly refuses it by its text.
  const long frames = record->GetLongInt(DCM_NumberOfFrames);
  numberOfFrames_ = frames >= 1 && frames <= INT32_MAX ? static_cast<int32_t>(frames) : 1;
  // Gets the count as read, not the clamped numberOfFrames_, so an out-of-range count is still
  // visible to the check.
  frameGroupsProblem_ = frameGroups_ ? FrameGroupsVolumeProblem(*frameGroups_, frames) : "";
  return true;
}

bool ImportDicomImage::LoadDicomImage() {
  std::shared_ptr<DicomImage> loaded;
  {
    ScopedLock hold(recordLock_);
    if (!dicomImage_) {
      if (!record_) return false;
      // GetRecord inside ParseGeometry takes the record lock a second time on this thread, so the
      // lock has to be re-entrant.
      ParseGeometry();
      dicomImage_ = record_->CreateDicomImage();
    }
    loaded = dicomImage_;
  }
  // Raised after the lock is released, so slots do not run under it. A call that finds the decoder
  // already made raises it too.
  if (loaded) ImageLoaded(shared_from_this());
  return loaded != nullptr;
}

std::shared_ptr<DicomImage> ImportDicomImage::GetDicomImage() {
  {
    ScopedLock hold(recordLock_);
    if (dicomImage_) return dicomImage_;
  }
  if (!LoadDicomImage()) return nullptr;
  ScopedLock hold(recordLock_);
  return dicomImage_;
}

void ImportDicomImage::ReleaseDicomImage() {
  // Declared before the lock so that it is destroyed after it: if this was the last reference, the
  // decoder is freed with the record lock already released.
  std::shared_ptr<DicomImage> released;
  ScopedLock hold(recordLock_);
  released.swap(dicomImage_);
}

std::array<int32_t, 3> ImportDicomImage::GetDimensions() {
  return LockedCopy(geometryLock_, dimensions_);
}
bool ImportDicomImage::HasPixels() {
  const std::array<int32_t, 3> size = GetDimensions();
  return size[0] > 0 && size[1] > 0;
}
std::array<double, 3> ImportDicomImage::GetOrigin() { return LockedCopy(geometryLock_, origin_); }
DirectionMatrix ImportDicomImage::GetDirection() { return LockedCopy(geometryLock_, direction_); }
std::array<double, 3> ImportDicomImage::GetSpacing() { return LockedCopy(geometryLock_, spacing_); }
float ImportDicomImage::GetSlicePosition() { return LockedCopy(geometryLock_, slicePosition_); }
int32_t ImportDicomImage::GetNumberOfFrames() { return LockedCopy(geometryLock_, numberOfFrames_); }
int32_t ImportDicomImage::GetAcquisitionNumber() {
  return LockedCopy(geometryLock_, acquisitionNumber_);
}
int32_t ImportDicomImage::GetInstanceNumber() { return LockedCopy(geometryLock_, instanceNumber_); }

std::vector<std::array<double, 3>> ImportDicomImage::GetFramePositions() {
  ScopedLock hold(geometryLock_);
  std::vector<std::array<double, 3>> positions;
  // A frame set with a problem yields no positions at all rather than a partial list.
  if (!frameGroups_ || !frameGroupsProblem_.empty()) return positions;
  for (const FrameGroupTexts& frame : frameGroups_->frames) {
    std::array<double, 3> position{};
    for (size_t i = 0; i < 3; ++i) position[i] = TextValue(frame.position, i);
    RoundTo4Places(position);
    positions.push_back(position);
  }
  return positions;
}

std::string ImportDicomImage::GetFrameGroupsProblem() { return LockedCopy(geometryLock_, frameGroupsProblem_); }

bool CompareImages(const std::shared_ptr<ImportDicomImage>& a, const std::shared_ptr<ImportDicomImage>& b) {
  const float position_a = a->GetSlicePosition(), position_b = b->GetSlicePosition();
  const bool nan_a = std::isnan(position_a), nan_b = std::isnan(position_b);
  // A position that is not a number sorts last; two of them tie, so the order stays strict weak.
  if (nan_a != nan_b) return nan_b;
  // Two NaN positions must skip this test: NaN differs from NaN, so it would return false both
  // ways and the acquisition numbers would never be compared.
  if (!nan_a && position_a != position_b) return position_a < position_b;
  const int32_t acquisition_a = a->GetAcquisitionNumber(), acquisition_b = b->GetAcquisitionNumber();
  if (acquisition_a < 0 && acquisition_b < 0) return a->GetInstanceNumber() < b->GetInstanceNumber();
  return acquisition_a < acquisition_b;
}
