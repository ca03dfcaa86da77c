// dicom/StoreSCP.h
// The DICOM storage receiver as the document root uses it: a storage folder guarded by its own
// lock, the file-received signal, Start and the clean-up of the folder.
//
// Not a receiver yet: Start prepares the storage folder but opens no port, accepts no association
// and therefore never raises FileReceived by itself. The network side (associations, C-ECHO,
// C-STORE, the store handler that raises the signal) comes with the receiver proper.
//
// Always held by a std::shared_ptr (the signal hands the receiver to its slots). The settings may
// be read from any thread; the signal is raised on the thread that stored the file, so its slots
// must take the locks of whatever they change.
#pragma once

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

#include "core/LazyLock.h"

class StoreSCP : public std::enable_shared_from_this<StoreSCP> {
 public:
  // Arguments: the receiver, the path of the stored file.
  using FileReceivedSignal = boost::signals2::signal<void(std::shared_ptr<StoreSCP>, std::string)>;

  StoreSCP();  // storage folder "."
  // Deletes the storage folder with its contents (DeleteDirectoryTree: only inside the base folder).
  ~StoreSCP();
  StoreSCP(const StoreSCP&) = delete;
  StoreSCP& operator=(const StoreSCP&) = delete;

  // Copies of the folder, and its replacement, under the folder's lock.
  std::string GetStorageDirectory();
  void SetStorageDirectory(const std::string& folder);

  // Logs "Warning: no data dictionary loaded, check environment variable: DCMDICTPATH" when DCMTK
  // has no data dictionary; empties the storage folder (deleting it) and makes it again with every
  // missing parent. Listening is not built yet (see above).
  void Start();

  FileReceivedSignal FileReceived;

 private:
  LazyLock storage_lock_;
  std::string storage_directory_ = ".";
};
