/*
 * Collects the images of one series, refusing a second copy of the same SOP Instance UID. AddImage
 * builds and parses the image before taking the list lock, then records the UID and appends the
 * image under that one lock, so the two stay in step. SortImages relies on that earlier parsing
 * and changes which image an index passed to GetImage means.
 */
#include "volume/ImportDicomSeries.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <algorithm>
#include <limits>

#include "volume/DicomDirectory.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomPatient.h"
#include "volume/ImportDicomStudy.h"

namespace {
constexpr size_t kReservedImages = 64;
}

void ImportDicomSeries::Initialise(const std::shared_ptr<ImportDicomStudy>& parent, DcmDataset& dataset) {
  ImportDicomLevel::Initialise(parent, dataset,
                               {DCM_SeriesInstanceUID, DCM_SeriesNumber, DCM_SeriesDate, DCM_SeriesTime,
                                DCM_Modality, DCM_Laterality, DCM_SeriesDescription, DCM_PatientPosition});
  // The lowest float marks a window not read yet, so a later call keeps the first one. Center and
  // width fall back separately, to 0 and 1000.
  if (windowCenter_ == std::numeric_limits<float>::lowest()) {
    if (dataset.findAndGetFloat64(DCM_WindowCenter, windowCenter_).bad()) windowCenter_ = 0;
    if (dataset.findAndGetFloat64(DCM_WindowWidth, windowWidth_).bad()) windowWidth_ = 1000.0;
  }
  ScopedLock hold(ListLock());
  Children().reserve(kReservedImages);
}

bool ImportDicomSeries::AddImage(const std::shared_ptr<DcmDataset>& dataset,
                                 const std::string& source, std::string* filed_as) {
  // The same object read twice (a copy in another folder, a resend) would be a second slice.
  const std::string uid = DatasetString(*dataset, DCM_SOPInstanceUID);
  const auto record = std::make_shared<ImageRecord>(dataset, source);
  auto image = std::make_shared<ImportDicomImage>(shared_from_this(), record);
  image->ParseGeometry();
  // Before any other thread can reach the image, and so make a decoder that points into the dataset.
  if (const uint32_t length = DirectoryRereadLength(); length > 0) record->KeepInFileUntilUsed(length);
  {
    ScopedLock hold(ListLock());
    // The emplace both tests and records the UID. If "a/1" is filed and "b/1" carries the same
    // UID, filed_as becomes "a/1" and the new image is dropped.
    const auto [filed, added] = sourceOfUid_.emplace(uid, source);
    if (!added) {
      if (filed_as != nullptr) *filed_as = filed->second;
      return false;
    }
    Children().push_back(image);
  }
  ImageAdded(image);
  return true;
}

uint32_t ImportDicomSeries::DirectoryRereadLength() const {
  const std::shared_ptr<ImportDicomStudy> study = GetParent();
  const std::shared_ptr<ImportDicomPatient> patient = study ? study->GetParent() : nullptr;
  const std::shared_ptr<DicomDirectory> directory = patient ? patient->GetParent() : nullptr;
  // The parent links are weak, so a level that is already gone gives 0 and the record is left as
  // it is.
  return directory ? directory->RereadLength() : 0;
}

void ImportDicomSeries::SortImages() {
  ScopedLock hold(ListLock());
  std::sort(Children().begin(), Children().end(), CompareImages);
}

std::shared_ptr<ImportDicomImage> ImportDicomSeries::GetImage(size_t index) {
  ScopedLock hold(ListLock());
  // An index past the end throws std::out_of_range.
  return Children().at(index);
}

bool ImportDicomSeries::IsMultiFrame() {
  // One image with a single frame settles it as false; a series without images gives true.
  for (const std::shared_ptr<ImportDicomImage>& image : GetChildren())
    if (image->GetNumberOfFrames() <= 1) return false;
  return true;
}
