// linkserver/UploadQuota.h
// Keeps the link server's uploads folder within its bounds: the size of one file, the number of
// files and their total bytes. It counts what the folder holds at each upload (the regular files
// at its top, where uploads are kept, so that files cleared away by hand make room again) plus the
// uploads being written, so that many uploads at once cannot pass the bounds together.
// Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace linkserver {

struct UploadLimits {
  uint32_t largestFile = 4u << 20;    // bytes of one upload
  int32_t files = 256;                // files the folder may hold
  uint64_t totalBytes = 64ull << 20;  // bytes the folder's files may take together
};

class UploadQuota {
 public:
  UploadQuota(std::string folder, UploadLimits limits)
      : folder_(std::move(folder)), limits_(limits) {}

  // Holds room for `size` bytes under the file name `file` (replacing a file of that name frees its
  // bytes): "" when held, and Release(file) must follow the write; otherwise why not, in words.
  std::string Hold(const std::string& file, uint64_t size);
  void Release(const std::string& file);

 private:
  const std::string folder_;
  const UploadLimits limits_;
  std::mutex mutex_;
  std::map<std::string, uint64_t> writing_;  // file name -> bytes held for it
};

}  // namespace linkserver
