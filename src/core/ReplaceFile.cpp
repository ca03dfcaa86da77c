#include "core/ReplaceFile.h"

#include <cctype>
#include <cerrno>
#include <functional>
#include <system_error>
#include <utility>

#include "core/Paths.h"
#include "platform/FileSystem.h"

namespace {
// Why a step failed, from errno: the system's words, begun in lower case, as they follow a colon
// in the caller's message.
std::string FailureReason(const std::string& path, int error) {
  if (platform::ExaminePath(path).kind == platform::PathKind::kFolder) return kFolderInFilesPlace;
  std::string reason = error != 0 ? std::generic_category().message(error) : "it cannot be written";
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// The target's path with ".tmp" added. A name that is then too long for a folder entry (255
// bytes) is cut and marked with a hash of the whole name, so that every name the file system
// takes can be written, and two long names sharing a beginning get two temporaries.
std::string TemporaryPathOf(const std::string& path) {
  constexpr std::size_t kLongestName = 255;
  const std::string suffix = ".tmp";
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  if (path.size() - name_start + suffix.size() <= kLongestName) return path + suffix;
  char mark[20];
  std::snprintf(mark, sizeof mark, "~%016zx", std::hash<std::string>{}(path.substr(name_start)));
  const std::size_t kept = kLongestName - suffix.size() - std::string(mark).size();
  return path.substr(0, name_start + kept) + mark + suffix;
}

// The folder that holds the path, for the sync that makes its rename last.
std::string FolderOf(const std::string& path) {
  return path.find('/') == std::string::npos ? "." : DirectoryOf(path);
}
}  // namespace

FileReplacement::FileReplacement(std::string path)
    : FileReplacement(path, TemporaryPathOf(path)) {}

FileReplacement::FileReplacement(std::string path, std::string temporary)
    : path_(std::move(path)), temporary_(std::move(temporary)) {
  const platform::PathInfo target = platform::ExaminePath(path_);
  if (target.kind == platform::PathKind::kFolder || target.special) {
    failure_ = target.special ? kNoPlainFile : kFolderInFilesPlace;
    return;
  }
  errno = 0;
  stream_ = std::fopen(temporary_.c_str(), "wb");
  if (stream_ == nullptr) Fail(errno);
}

FileReplacement::~FileReplacement() {
  if (!committed_) Discard();
}

bool FileReplacement::Write(const void* data, std::size_t size) {
  if (!failure_.empty() || sealed_) return false;
  if (size == 0) return true;
  errno = 0;
  if (std::fwrite(data, 1, size, stream_) == size) return true;
  Fail(errno);
  return false;
}

std::string FileReplacement::Seal() {
  if (sealed_ || !failure_.empty()) return failure_;
  // A full disk often shows only here, when the last buffered bytes go out, or at the sync.
  errno = 0;
  if (std::fflush(stream_) != 0) {
    Fail(errno);
    return failure_;
  }
  errno = 0;
  if (!platform::SyncFile(temporary_)) {
    Fail(errno);
    return failure_;
  }
  errno = 0;
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed != 0) {
    Fail(errno);
    return failure_;
  }
  sealed_ = true;
  return "";
}

std::string FileReplacement::Commit() {
  if (committed_) return "";
  if (!Seal().empty()) return failure_;
  const std::string problem = MoveReplacementIntoPlace(temporary_, path_);
  if (!problem.empty()) {
    failure_ = problem;
    Discard();
    return failure_;
  }
  committed_ = true;
  return "";
}

void FileReplacement::Fail(int error) {
  if (failure_.empty()) failure_ = FailureReason(path_, error);
  Discard();
}

void FileReplacement::Discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  platform::RemoveFile(temporary_);
}

std::string MoveReplacementIntoPlace(const std::string& temporary, const std::string& path) {
  errno = 0;
  if (!platform::RenameFile(temporary, path)) return FailureReason(path, errno);
  // Without it a power cut can undo the rename, though the file's bytes were on the disk.
  errno = 0;
  if (!platform::SyncFile(FolderOf(path))) return FailureReason(path, errno);
  return "";
}

std::string ReplaceFileContents(const std::string& path, const std::string& contents) {
  FileReplacement out(path);
  out.Write(contents);
  return out.Commit();
}
