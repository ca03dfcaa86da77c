// linkserver/UploadQuota.h
// Keeps the link server's uploads folder within its bounds: the size of one file, the number of
// files and their total bytes, and each client address's share of files and bytes, so that one
// client cannot fill the folder for every later one. It counts what the folder holds at each
// upload (the regular files at its top, where uploads are kept, so that files cleared away by hand
// make room again) plus the uploads being written, so that many uploads at once cannot pass the
// bounds together; a file counts against the address that uploaded it last (files it did not
// receive count against none). Any thread.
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
  int32_t filesPerAddress = 64;       // of those files, what one client address may hold
  uint64_t bytesPerAddress = 16ull << 20;  // of those bytes, what one client address may take
};

class UploadQuota {
 public:
  UploadQuota(std::string folder, UploadLimits limits)
      : folder_(std::move(folder)), limits_(limits) {}

  // Holds room for `size` bytes under the file name `file` for the client at `address` (replacing
  // a file of that name frees its bytes): "" when held, and Release(file) must follow the write;
  // otherwise why not, in words.
  std::string Hold(const std::string& file, uint64_t size, const std::string& address);
  void Release(const std::string& file);

 private:
  bool SentBy(const std::string& file, const std::string& address) const;  // under mutex_

  const std::string folder_;
  const UploadLimits limits_;
  std::mutex mutex_;
  std::map<std::string, uint64_t> writing_;      // file name -> bytes held for it
  std::map<std::string, std::string> uploader_;  // file name -> the address that sent it
};

}  // namespace linkserver
