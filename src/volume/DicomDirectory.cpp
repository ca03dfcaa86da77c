#include "volume/DicomDirectory.h"

#include <utility>

DicomDirectory::~DicomDirectory() {
  Clear();
  lock_.Destroy();
}

void DicomDirectory::AddFile(std::shared_ptr<DcmDataset> dataset) {
  if (!dataset) return;
  ScopedLock hold(lock_);
  datasets_.push_back(std::move(dataset));
}

std::vector<std::shared_ptr<DcmDataset>> DicomDirectory::FiledDatasets() {
  ScopedLock hold(lock_);
  return datasets_;
}

void DicomDirectory::Clear() {
  ScopedLock hold(lock_);
  datasets_.clear();
}
