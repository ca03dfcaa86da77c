// volume/ImportDicomPatient.h
// A patient of the import tree: Patient ID, name, sex and age, and the studies filed for them.
// Owned by its DicomDirectory; any thread (see ImportDicomLevel).
#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "volume/ImportDicomLevel.h"

class DcmDataset;
class DicomDirectory;
class ImportDicomSeries;
class ImportDicomStudy;

class ImportDicomPatient : public ImportDicomLevel<DicomDirectory, ImportDicomStudy>,
                           public std::enable_shared_from_this<ImportDicomPatient> {
 public:
  // Sets the parent and records the patient attributes of the dataset.
  void Initialise(const std::shared_ptr<DicomDirectory>& parent, DcmDataset& dataset);
  // Files the dataset into its study by Study Instance UID, creating the study when new; false
  // when its series already holds the same object (see ImportDicomSeries::AddImage).
  bool AddFile(const std::shared_ptr<DcmDataset>& dataset, const std::string& source = "",
               std::string* filed_as = nullptr);
  std::shared_ptr<ImportDicomStudy> FindStudy(const std::string& uid);
  std::shared_ptr<ImportDicomSeries> FindSeries(const std::string& uid);

  // Raised with a new study once it holds its first dataset, after the list lock is released.
  boost::signals2::signal<void(std::shared_ptr<ImportDicomStudy>)> StudyAdded;
};
