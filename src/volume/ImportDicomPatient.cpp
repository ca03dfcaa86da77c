/*
 * Files each dataset under the study its Study Instance UID names and searches the studies for a
 * series. A new study receives its first dataset while the list lock is held; an existing one is
 * handed the dataset after the lock is released.
 */
#include "volume/ImportDicomPatient.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include "volume/ImportDicomStudy.h"

void ImportDicomPatient::Initialise(const std::shared_ptr<DicomDirectory>& parent, DcmDataset& dataset) {
  ImportDicomLevel::Initialise(parent, dataset, {DCM_PatientID, DCM_PatientName, DCM_PatientSex, DCM_PatientAge});
}

bool ImportDicomPatient::AddFile(const std::shared_ptr<DcmDataset>& dataset,
                                 const std::string& source, std::string* filed_as) {
  const FoundOrCreated found = FindOrCreateChild(*dataset, DCM_StudyInstanceUID, [&] {
    auto study = std::make_shared<ImportDicomStudy>();
    // The parent link has to be set before filing, because ImportDicomSeries::AddImage climbs the
    // parents to the directory.
    study->Initialise(shared_from_this(), *dataset);
    study->AddFile(dataset, source);
    return study;
  });
  if (!found.created) return found.child->AddFile(dataset, source, filed_as);
  StudyAdded(found.child);
  return true;
}

std::shared_ptr<ImportDicomStudy> ImportDicomPatient::FindStudy(const std::string& uid) {
  return FindChild(DCM_StudyInstanceUID, uid);
}

std::shared_ptr<ImportDicomSeries> ImportDicomPatient::FindSeries(const std::string& uid) {
  for (const std::shared_ptr<ImportDicomStudy>& study : GetChildren())
    if (std::shared_ptr<ImportDicomSeries> series = study->FindSeries(uid)) return series;
  return nullptr;
}
