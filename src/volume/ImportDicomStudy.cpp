/*
 * Files each dataset into a series of the study by its Series Instance UID and notes whether an
 * RTSTRUCT or RTDOSE series is among them. A new UID makes a series, announces it and then rescans
 * the flags; a known UID hands the dataset straight to the series found. The flags are read and
 * written under the list lock.
 */
#include "volume/ImportDicomStudy.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include "volume/ImportDicomSeries.h"

void ImportDicomStudy::Initialise(const std::shared_ptr<ImportDicomPatient>& parent, DcmDataset& dataset) {
  ImportDicomLevel::Initialise(parent, dataset,
                               {DCM_StudyInstanceUID, DCM_StudyDate, DCM_StudyTime, DCM_StudyDescription,
                                DCM_StudyID, DCM_AccessionNumber});
}

bool ImportDicomStudy::AddFile(const std::shared_ptr<DcmDataset>& dataset,
                               const std::string& source, std::string* filed_as) {
  const FoundOrCreated found = FindOrCreateChild(*dataset, DCM_SeriesInstanceUID, [&] {
    auto series = std::make_shared<ImportDicomSeries>();
    series->Initialise(shared_from_this(), *dataset);
    // The result can be ignored: a series just made holds no image that this one could duplicate.
    series->AddImage(dataset, source);
    return series;
  });
  if (!found.created) return found.child->AddImage(dataset, source, filed_as);
  SeriesAdded(found.child);
  // Needed only for a new series, as the flags follow the series' modality, not its later images.
  UpdateRTFlags();
  return true;
}

std::shared_ptr<ImportDicomSeries> ImportDicomStudy::FindSeries(const std::string& uid) {
  return FindChild(DCM_SeriesInstanceUID, uid);
}

void ImportDicomStudy::UpdateRTFlags() {
  ScopedLock hold(ListLock());
  for (const std::shared_ptr<ImportDicomSeries>& series : Children()) {
    const std::string modality = series->GetAttribute(DCM_Modality);
    if (modality == "RTSTRUCT") hasRTStruct_ = true;
    if (modality == "RTDOSE") hasRTDose_ = true;
  }
}

bool ImportDicomStudy::HasRTStruct() {
  ScopedLock hold(ListLock());
  return hasRTStruct_;
}

bool ImportDicomStudy::HasRTDose() {
  ScopedLock hold(ListLock());
  return hasRTDose_;
}
