// platform/FileLock.h
// An exclusive lock on a file (flock), held from construction until the object goes or the process
// ends, however it ends: the system releases it then, so a crash or a kill leaves no stale lock.
// The holder writes its process number into the file for whoever finds the lock taken (when it may
// write the file). The file is made when missing, never opened through a link, and not passed to
// programs the process starts.
// Implemented on Linux. One thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class FileLock {
 public:
  enum class Outcome { kHeld, kTaken, kFailed };

  // Tries once to take the lock; never waits for another holder.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  Outcome Result() const { return outcome_; }
  // kTaken: the holder's process number as the file gives it; 0 when it gives none.
  int64_t Holder() const { return holder_; }
  // kFailed: the system's reason ("permission denied", "too many levels of symbolic links").
  const std::string& Problem() const { return problem_; }

 private:
  int descriptor_ = -1;
  Outcome outcome_ = Outcome::kFailed;
  int64_t holder_ = 0;
  std::string problem_;
};

}  // namespace platform
