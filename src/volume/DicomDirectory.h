// volume/DicomDirectory.h
// The root of the DICOM import tree: patients, their studies, series and images, into which
// datasets are filed as they are read. The series loader builds one per load; the document root
// keeps one for the whole run, filed into by the DICOM receiver's association threads.
//
// Held by a std::shared_ptr; owns the tree through its patient list (children hold weak links
// up). Any thread: every operation takes the lock of the level it touches, parents before
// children; signals are raised after the raising level's list lock is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "core/LazyLock.h"

class DcmDataset;
class ImportDicomPatient;
class ImportDicomSeries;

class DicomDirectory : public std::enable_shared_from_this<DicomDirectory> {
 public:
  // Registers the program's private data-dictionary entries and DCMTK's decoders for compressed
  // pixel data, once per process.
  DicomDirectory();
  ~DicomDirectory();
  DicomDirectory(const DicomDirectory&) = delete;
  DicomDirectory& operator=(const DicomDirectory&) = delete;

  // Files one dataset (detached from its file object) by patient, study and series, creating
  // the levels it needs. The caller has checked that its SOP Instance UID is not empty, and keeps
  // the file in place until its images are assembled (long values are read on first use).
  // source names the file for messages. False, and nothing filed, when the series already holds
  // an image of the same SOP Instance UID (the same object read twice); *filed_as, when given,
  // then names the file of the image kept.
  bool AddFile(const std::shared_ptr<DcmDataset>& dataset, const std::string& source = "",
               std::string* filed_as = nullptr);
  // The first patient whose Patient ID and name both equal the texts exactly; empty when none.
  std::shared_ptr<ImportDicomPatient> FindPatient(const std::string& id, const std::string& name);
  // The series of that UID under the first patient that has one; empty when none.
  std::shared_ptr<ImportDicomSeries> FindSeries(const std::string& uid);
  std::vector<std::shared_ptr<ImportDicomPatient>> GetChildren();  // a copy, oldest first
  // Above 0: each image filed from now on lets go of its dataset once filed, and reads it again
  // from its file when used (ImageRecord::KeepInFileUntilUsed with this read length), so that a
  // directory kept for the whole run holds little per image. 0, the default: datasets stay held.
  void SetRereadLength(uint32_t maximum_read_length) { rereadLength_ = maximum_read_length; }
  uint32_t RereadLength() const { return rereadLength_; }
  void Clear();

  // Raised with a new patient once it holds its first dataset, after the list lock is released.
  boost::signals2::signal<void(std::shared_ptr<ImportDicomPatient>)> PatientAdded;

 private:
  LazyLock listLock_;
  std::vector<std::shared_ptr<ImportDicomPatient>> patients_;
  std::atomic<uint32_t> rereadLength_{0};
};
