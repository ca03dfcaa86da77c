#include "volume/ImportDicomStudy.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include "volume/ImportDicomSeries.h"

void ImportDicomStudy::Initialise(const std::shared_ptr<ImportDicomPatient>& parent, DcmDataset& dataset) {
  ImportDicomLevel::Initialise(parent, dataset,
                               {DCM_StudyInstanceUID, DCM_StudyDate, DCM_StudyTime, DCM_StudyDescription,
                                DCM_StudyID, DCM_AccessionNumber});
}

void ImportDicomStudy::AddFile(const std::shared_ptr<DcmDataset>& dataset) {
  const FoundOrCreated found = FindOrCreateChild(*dataset, DCM_SeriesInstanceUID, [&] {
    auto series = std::make_shared<ImportDicomSeries>();
    series->Initialise(shared_from_this(), *dataset);
    series->AddImage(dataset);
    return series;
  });
  if (!found.created) {
    found.child->AddImage(dataset);
    return;
  }
  SeriesAdded(found.child);
  UpdateRTFlags();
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
