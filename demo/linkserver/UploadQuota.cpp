#include "linkserver/UploadQuota.h"

#include <filesystem>

namespace linkserver {

std::string UploadQuota::Hold(const std::string& file, uint64_t size) {
  if (size > limits_.largestFile)
    return "the file is larger than " + std::to_string(limits_.largestFile) + " bytes";
  std::lock_guard<std::mutex> guard(mutex_);
  if (writing_.count(file) != 0) return "another upload of that name is being written";
  uint64_t bytes = size;
  int64_t files = 1;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code unreadable;
    // A file of the same name is replaced, its bytes freed; one being written is counted below.
    const std::string name = entry->path().filename().string();
    if (!entry->is_regular_file(unreadable) || name == file || writing_.count(name) != 0) continue;
    const uintmax_t entry_bytes = entry->file_size(unreadable);
    ++files;
    if (!unreadable) bytes += entry_bytes;
  }
  for (const auto& held : writing_) {
    ++files;
    bytes += held.second;
  }
  if (files > limits_.files)
    return "the uploads folder holds " + std::to_string(limits_.files) + " files";
  if (bytes > limits_.totalBytes)
    return "the uploads would take more than " + std::to_string(limits_.totalBytes) + " bytes";
  writing_[file] = size;
  return "";
}

void UploadQuota::Release(const std::string& file) {
  std::lock_guard<std::mutex> guard(mutex_);
  writing_.erase(file);
}

}  // namespace linkserver
