/*
 * Files datasets under patients matched by ID and name, and searches the resulting tree. AddFile
 * finds or makes the patient under listLock_, then leaves study and series to it. Searches walk a
 * copy of the patient list, so the lock is not held while a patient is searched.
 */
#include "volume/DicomDirectory.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include "volume/DicomRegistrations.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomPatient.h"
#include "volume/ImportDicomSeries.h"

DicomDirectory::DicomDirectory() { RegisterDicomExtensions(); }

// Clear takes the lock, so it has to come before Destroy.
DicomDirectory::~DicomDirectory() {
  Clear();
  listLock_.Destroy();
}

bool DicomDirectory::AddFile(const std::shared_ptr<DcmDataset>& dataset, const std::string& source,
                             std::string* filed_as) {
  if (!dataset) return false;
  const std::string id = DatasetString(*dataset, DCM_PatientID);
  const std::string name = DatasetString(*dataset, DCM_PatientName);
  std::shared_ptr<ImportDicomPatient> existing;
  std::shared_ptr<ImportDicomPatient> created;
  {
    // The look-up and the making of a new patient are one step, so two threads filing the same
    // new patient make it once.
    ScopedLock hold(listLock_);
    // FindPatient takes listLock_ again through GetChildren, so the lock must let its holder
    // re-enter.
    existing = FindPatient(id, name);
    if (!existing) {
      created = std::make_shared<ImportDicomPatient>();
      created->Initialise(shared_from_this(), *dataset);
      // Filed before the patient joins the list, so other threads never find it there without its
      // first dataset.
      created->AddFile(dataset, source);
      patients_.push_back(created);
    }
  }
  // Only this path can meet a duplicate image, so only it passes filed_as on.
  if (existing) return existing->AddFile(dataset, source, filed_as);
  PatientAdded(created);
  return true;
}

std::shared_ptr<ImportDicomPatient> DicomDirectory::FindPatient(const std::string& id, const std::string& name) {
  for (const std::shared_ptr<ImportDicomPatient>& patient : GetChildren())
    if (patient->GetAttribute(DCM_PatientID) == id && patient->GetAttribute(DCM_PatientName) == name) return patient;
  return nullptr;
}

std::shared_ptr<ImportDicomSeries> DicomDirectory::FindSeries(const std::string& uid) {
  for (const std::shared_ptr<ImportDicomPatient>& patient : GetChildren())
    if (std::shared_ptr<ImportDicomSeries> series = patient->FindSeries(uid)) return series;
  return nullptr;
}

std::vector<std::shared_ptr<ImportDicomPatient>> DicomDirectory::GetChildren() {
  ScopedLock hold(listLock_);
  return patients_;
}

void DicomDirectory::Clear() {
  ScopedLock hold(listLock_);
  patients_.clear();
}
