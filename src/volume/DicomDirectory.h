// volume/DicomDirectory.h
// The root of the DICOM import tree, into which the document root files every dataset the DICOM
// receiver stores. For now the smallest honest form: it keeps the filed datasets in the order they
// came. The patient, study, series and image levels with their look-ups and signals, and the
// program's private data-dictionary entries, come with the import tree itself.
//
// Held by a std::shared_ptr; owns (shares) the datasets filed into it. Any thread: every
// operation takes the directory's own lock, so receiver threads and the GUI thread may call it at
// the same time.
#pragma once

#include <memory>
#include <vector>

#include "core/LazyLock.h"

class DcmDataset;

class DicomDirectory {
 public:
  DicomDirectory() = default;
  ~DicomDirectory();
  DicomDirectory(const DicomDirectory&) = delete;
  DicomDirectory& operator=(const DicomDirectory&) = delete;

  // Files one dataset (detached from its file object). The caller has checked that its SOP
  // Instance UID is not empty. A null pointer is ignored.
  void AddFile(std::shared_ptr<DcmDataset> dataset);
  // The datasets filed so far, oldest first (a copy of the list).
  std::vector<std::shared_ptr<DcmDataset>> FiledDatasets();
  // Empties the directory; the destructor calls it.
  void Clear();

 private:
  LazyLock lock_;
  std::vector<std::shared_ptr<DcmDataset>> datasets_;
};
