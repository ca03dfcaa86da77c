/*
 * Decides under one lock whether an upload fits, by adding up a fresh listing of the folder, the
 * sizes reserved in writing_ and the new file itself. Hold then reserves the size, and Release
 * drops that reservation, after which the file is counted from the folder. The entry in uploader_
 * outlives the reservation, so that finished files still count against their sender.
 */
#include "linkserver/UploadQuota.h"

#include <filesystem>
#include <set>

namespace linkserver {
namespace {
// Files and bytes counted against a bound.
struct Use {
  int64_t files = 0;
  uint64_t bytes = 0;
  void Add(uint64_t file_bytes) {
    ++files;
    bytes += file_bytes;
  }
};
}  // namespace

std::string UploadQuota::Hold(const std::string& file, uint64_t size, const std::string& address) {
  if (size > limits_.largestFile)
    return "the file is larger than " + std::to_string(limits_.largestFile) + " bytes";
  std::lock_guard<std::mutex> guard(mutex_);
  if (writing_.count(file) != 0) return "another upload of that name is being written";
  // Both counts start with the new file, so a total equal to a limit still passes: with files =
  // 256, 255 others leave room for this one and 256 do not.
  Use all{1, size}, own{1, size};
  std::set<std::string> present;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code unreadable;
    // A file of the same name is replaced, its bytes freed; one being written is counted below.
    const std::string name = entry->path().filename().string();
    if (!entry->is_regular_file(unreadable) || name == file || writing_.count(name) != 0) continue;
    present.insert(name);
    const uintmax_t entry_bytes = entry->file_size(unreadable);
    // A file whose size cannot be read still counts as one file, with no bytes.
    const uint64_t bytes = unreadable ? 0 : entry_bytes;
    all.Add(bytes);
    if (SentBy(name, address)) own.Add(bytes);
  }
  // Uploads in progress count at their full reserved size, however little has reached the disk.
  for (const auto& held : writing_) {
    all.Add(held.second);
    if (SentBy(held.first, address)) own.Add(held.second);
  }
  if (all.files > limits_.files)
    return "the uploads folder holds " + std::to_string(limits_.files) + " files";
  if (all.bytes > limits_.totalBytes)
    return "the uploads would take more than " + std::to_string(limits_.totalBytes) + " bytes";
  if (own.files > limits_.filesPerAddress)
    return "the uploads of " + address + " hold " + std::to_string(limits_.filesPerAddress) + " files";
  if (own.bytes > limits_.bytesPerAddress)
    return "the uploads of " + address + " would take more than " +
           std::to_string(limits_.bytesPerAddress) + " bytes";
  // Files gone from the folder are no one's any more.
  for (auto it = uploader_.begin(); it != uploader_.end();)
    it = present.count(it->first) != 0 || writing_.count(it->first) != 0 ? std::next(it) : uploader_.erase(it);
  // Reserved under the same lock as the count, so that two uploads cannot both take the last
  // place.
  writing_[file] = size;
  uploader_[file] = address;
  return "";
}

bool UploadQuota::SentBy(const std::string& file, const std::string& address) const {
  const auto sender = uploader_.find(file);
  return sender != uploader_.end() && sender->second == address;
}

void UploadQuota::Release(const std::string& file) {
  std::lock_guard<std::mutex> guard(mutex_);
  writing_.erase(file);
}

}  // namespace linkserver
