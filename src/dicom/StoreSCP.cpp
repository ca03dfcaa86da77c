#include "dicom/StoreSCP.h"

#include <dcmtk/dcmdata/dcdict.h>

#include "core/Log.h"
#include "core/Paths.h"
#include "dicom/DeleteDirectoryTree.h"

StoreSCP::StoreSCP() = default;

StoreSCP::~StoreSCP() {
  DeleteDirectoryTree(GetStorageDirectory());
  storage_lock_.Destroy();
}

std::string StoreSCP::GetStorageDirectory() {
  ScopedLock hold(storage_lock_);
  return storage_directory_;
}

void StoreSCP::SetStorageDirectory(const std::string& folder) {
  ScopedLock hold(storage_lock_);
  storage_directory_ = folder;
}

void StoreSCP::Start() {
  if (!dcmDataDict.isDictionaryLoaded())
    Log("Warning: no data dictionary loaded, check environment variable: DCMDICTPATH");
  std::string folder = GetStorageDirectory();
  DeleteDirectoryTree(folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  CreateDirectoryPath(folder);
}
