// volume/ImportDicomStudy.h
// A study of the import tree: its UID, date, time, description, ID and accession number, its
// series, and whether an RT structure set or RT dose series came with it (set, never cleared).
// Owned by its ImportDicomPatient; any thread (see ImportDicomLevel; the RT flags under the list
// lock).
#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "volume/ImportDicomLevel.h"

class DcmDataset;
class ImportDicomPatient;
class ImportDicomSeries;

class ImportDicomStudy : public ImportDicomLevel<ImportDicomPatient, ImportDicomSeries>,
                         public std::enable_shared_from_this<ImportDicomStudy> {
 public:
  void Initialise(const std::shared_ptr<ImportDicomPatient>& parent, DcmDataset& dataset);
  // Files the dataset into its series by Series Instance UID, creating the series when new;
  // false when the series already holds the same object (see ImportDicomSeries::AddImage).
  bool AddFile(const std::shared_ptr<DcmDataset>& dataset, const std::string& source = "",
               std::string* filed_as = nullptr);
  std::shared_ptr<ImportDicomSeries> FindSeries(const std::string& uid);

  bool HasRTStruct();
  bool HasRTDose();

  // Raised with a new series once it holds its first image, after the list lock is released.
  boost::signals2::signal<void(std::shared_ptr<ImportDicomSeries>)> SeriesAdded;

 private:
  void UpdateRTFlags();

  bool hasRTStruct_ = false;
  bool hasRTDose_ = false;
};
