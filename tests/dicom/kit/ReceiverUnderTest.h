// dicom/kit/ReceiverUnderTest.h
// A started DICOM receiver for one test: a fresh base folder (made the program's base folder),
// the storage folder "<base>/Scratch/", any free loopback port, and a record of every
// FileReceived path and of its log lines (kept off the console). The receiver is stopped and its
// folder deleted when the object goes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ReceiverLogLines.h"
#include "dicom/StoreSCP.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

class ReceiverUnderTest {
 public:
  // Settings may be changed through Receiver() before Start.
  ReceiverUnderTest();
  ~ReceiverUnderTest();

  bool Start();
  StoreSCP& Receiver() { return *receiver_; }
  std::shared_ptr<StoreSCP> Shared() { return receiver_; }
  int Port() const { return receiver_->BoundPort(); }
  std::string Storage() const { return base_ / "Scratch/"; }
  const TempFolder& Base() const { return base_; }
  ReceiverLogLines& Log() { return log_; }

  // Waits (at most 60 seconds) until at least count signals came; the paths signalled so far.
  std::vector<std::string> WaitForFiles(std::size_t count);
  std::vector<std::string> Signalled();
  // The names in the storage folder, sorted.
  std::vector<std::string> StoredNames() const;

 private:
  ReceiverLogLines log_;
  TempFolder base_;
  ScopedBaseFolder in_base_;
  std::shared_ptr<StoreSCP> receiver_;
  std::mutex mutex_;
  std::condition_variable signalled_;
  std::vector<std::string> paths_;
};
