/*
 * Collects a file's bytes under a temporary name and renames it to the target at the end. The
 * calls run Open, Write as often as needed, then Commit. stream_ tells whether a file is open and
 * temporary_ whether one is left to remove; Abandon clears both.
 */
#include "network/PartFile.h"

#include <atomic>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

PartFile::~PartFile() { Abandon(); }

bool PartFile::Open(const std::string& target) {
  Abandon();
  target_ = target;
  failed_ = false;
  // "x" refuses a name that exists, so that two receivers never share a temporary.
  static std::atomic<uint64_t> counter{0};
  // Each attempt draws a new counter value, so a clash leads to another name. A folder that cannot
  // be written to fails all 100 attempts.
  for (int attempt = 0; attempt < 100 && stream_ == nullptr; ++attempt) {
    temporary_ = target + ".part" +
                 UIntToString(static_cast<uint32_t>(platform::MonotonicMilliseconds())) + "-" +
                 UIntToString(static_cast<uint32_t>(counter++));
    stream_ = std::fopen(temporary_.c_str(), "wbx");
  }
  if (stream_ == nullptr) {
    LOG_FAILURE("PartFile::Open", "Unable to Open Destination File");
    temporary_.clear();
    return false;
  }
  return true;
}

bool PartFile::Write(const uint8_t* data, std::size_t length) {
  if (stream_ == nullptr || failed_) return false;
  failed_ = std::fwrite(data, 1, length, stream_) != length;
  return !failed_;
}

bool PartFile::Commit() {
  if (stream_ == nullptr) return false;
  // Closing writes out buffered bytes, so a full disk may show only here; hence its result counts
  // as much as failed_.
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (failed_ || !closed || !platform::RenameFile(temporary_, target_)) {
    LOG_FAILURE("PartFile::Commit", "Unable to write the file: " + target_);
    Abandon();
    return false;
  }
  // With the name cleared, the destructor's Abandon has nothing to remove.
  temporary_.clear();
  return true;
}

void PartFile::Abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) platform::RemoveFile(temporary_);
  temporary_.clear();
}
