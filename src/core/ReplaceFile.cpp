#include "core/ReplaceFile.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileSystem.h"

namespace {
constexpr std::size_t kLongestName = 255;  // bytes of one folder entry
constexpr const char* kTemporaryMark = ".vexa-";
constexpr const char* kTemporaryEnd = ".tmp";
constexpr std::size_t kRandomDigits = 16;
// A name taken by someone else is passed over for a fresh one, as mkstemp does.
constexpr int kNameAttempts = 100;
// A plain create's mode, which the umask narrows; and the mode of a temporary that will take an
// existing file's mode, so that its bytes are never readable wider than the file's.
constexpr unsigned kPlainCreateMode = 0666;
constexpr unsigned kPrivateMode = 0600;

std::atomic<FolderSync> g_folder_sync{nullptr};

// The system's words for errno, begun in lower case, as they follow a colon in a message.
std::string SystemReason(int error) {
  std::string reason = error != 0 ? std::generic_category().message(error) : "it cannot be written";
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// Why a step of writing the file at the path failed.
std::string FailureReason(const std::string& path, int error) {
  if (platform::ExaminePath(path).kind == platform::PathKind::kFolder) return kFolderInFilesPlace;
  return SystemReason(error);
}

// The folder that holds the path, for the temporary and for the sync that makes a rename last.
std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh temporary's path beside the target: hidden, the target's name cut so that the whole
// fits one folder entry, and a random part that no other account can foresee.
std::string OwnTemporaryPathOf(const std::string& target) {
  static std::atomic<uint64_t> drawn{0};
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::size_t added = 1 + std::char_traits<char>::length(kTemporaryMark) + kRandomDigits +
                            std::char_traits<char>::length(kTemporaryEnd);
  if (name.size() + added > kLongestName) name.resize(kLongestName - added);
  // The count keeps names apart even if the system's random source failed.
  const uint64_t random = platform::RandomBits() ^ (++drawn * 0x9E3779B97F4A7C15ull);
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
  return folder + "." + name + kTemporaryMark + digits + kTemporaryEnd;
}

// The folder sync after a rename: a failure leaves the save done (the file holds the new bytes),
// so it is logged, not returned.
void SyncFolderAfterRename(const std::string& path) {
  const std::string folder = FolderOf(path);
  const FolderSync sync = g_folder_sync.load();
  errno = 0;
  if (sync != nullptr ? sync(folder) : platform::SyncFile(folder)) return;
  Log("Saved " + path + ", but its folder " + folder + " could not be synced (" + SystemReason(errno) +
      "): a power cut may still undo the save");
}
}  // namespace

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)), own_name_(true) {
  errno = 0;
  target_ = platform::FollowLinks(path_);
  if (target_.empty()) {
    Fail(errno);
    return;
  }
  if (!TargetTakesAFile()) return;
  const unsigned mode =
      platform::ExaminePath(target_).kind == platform::PathKind::kFile ? kPrivateMode : kPlainCreateMode;
  for (int attempt = 0; attempt < kNameAttempts && !made_; ++attempt) {
    temporary_ = OwnTemporaryPathOf(target_);
    Create(mode);
    if (!made_ && !failure_.empty()) return;
  }
  if (!made_ && failure_.empty()) Fail(EEXIST);
}

FileReplacement::FileReplacement(std::string path, std::string temporary)
    : path_(std::move(path)), target_(path_), temporary_(std::move(temporary)) {
  if (!TargetTakesAFile()) return;
  Create(platform::ExaminePath(target_).kind == platform::PathKind::kFile ? kPrivateMode : kPlainCreateMode);
  if (!made_ && failure_.empty()) Fail(EEXIST);
}

FileReplacement::~FileReplacement() {
  if (!committed_) Discard();
}

// Whether the target may be replaced by a file: not a folder, device, pipe or socket, and, where
// a file is there, one the process may write (a read-only file stays as the user marked it).
bool FileReplacement::TargetTakesAFile() {
  const platform::PathInfo target = platform::ExaminePath(target_);
  if (target.kind == platform::PathKind::kFolder || target.special) {
    failure_ = target.special ? kNoPlainFile : kFolderInFilesPlace;
    return false;
  }
  errno = 0;
  if (target.kind == platform::PathKind::kFile && !platform::MayWriteFile(target_)) {
    Fail(errno);
    return false;
  }
  return true;
}

// Makes temporary_; a name already taken leaves made_ false and no failure, for another try.
void FileReplacement::Create(unsigned mode) {
  errno = 0;
  descriptor_ = platform::CreateExclusiveFile(temporary_, mode);
  if (descriptor_ >= 0) {
    made_ = true;
    return;
  }
  if (errno != EEXIST) Fail(errno);
}

bool FileReplacement::Write(const void* data, std::size_t size) {
  if (!failure_.empty() || sealed_) return false;
  if (size == 0) return true;
  errno = 0;
  if (platform::WriteToFile(descriptor_, data, size)) return true;
  Fail(errno);
  return false;
}

std::string FileReplacement::Seal() {
  if (sealed_ || !failure_.empty()) return failure_;
  // A full disk often shows only here, when the last bytes go out to the disk.
  errno = 0;
  if (!platform::SyncDescriptor(descriptor_)) {
    Fail(errno);
    return failure_;
  }
  errno = 0;
  if (platform::ExaminePath(target_).kind == platform::PathKind::kFile &&
      !platform::TakeModeAndOwner(descriptor_, target_)) {
    Fail(errno);
    return failure_;
  }
  if (!own_name_) {
    errno = 0;
    const bool closed = platform::CloseDescriptor(descriptor_);
    descriptor_ = -1;
    if (!closed) {
      Fail(errno);
      return failure_;
    }
  }
  sealed_ = true;
  return "";
}

std::string FileReplacement::Commit() { return committed_ ? "" : PlaceTemporary(true); }

std::string FileReplacement::CommitAsNew() { return committed_ ? "" : PlaceTemporary(false); }

std::string FileReplacement::PlaceTemporary(bool replacing) {
  if (!Seal().empty()) return failure_;
  errno = 0;
  const bool placed = replacing ? platform::RenameFile(temporary_, target_)
                                : platform::RenameWithoutReplacing(temporary_, target_);
  if (!placed) {
    failure_ = !replacing && errno == EEXIST ? kNameInUse : FailureReason(target_, errno);
    Discard();
    return failure_;
  }
  committed_ = true;
  // The data is on the disk already; the lock on the temporary is no longer needed.
  if (descriptor_ >= 0) platform::CloseDescriptor(descriptor_);
  descriptor_ = -1;
  SyncFolderAfterRename(target_);
  return "";
}

void FileReplacement::Fail(int error) {
  if (failure_.empty()) failure_ = FailureReason(target_.empty() ? path_ : target_, error);
  Discard();
}

void FileReplacement::Discard() {
  if (descriptor_ >= 0) platform::CloseDescriptor(descriptor_);
  descriptor_ = -1;
  if (made_) platform::RemoveFile(temporary_);
  made_ = false;
}

std::string MoveReplacementIntoPlace(const std::string& temporary, const std::string& path) {
  errno = 0;
  if (!platform::RenameFile(temporary, path)) return FailureReason(path, errno);
  SyncFolderAfterRename(path);
  return "";
}

bool IsReplacementTemporaryName(const std::string& name) {
  const std::string mark = kTemporaryMark, end = kTemporaryEnd;
  if (name.size() < 1 + mark.size() + kRandomDigits + end.size() || name.front() != '.') return false;
  if (name.compare(name.size() - end.size(), end.size(), end) != 0) return false;
  const std::size_t digits_at = name.size() - end.size() - kRandomDigits;
  for (std::size_t i = digits_at; i < digits_at + kRandomDigits; ++i)
    if (std::isxdigit(static_cast<unsigned char>(name[i])) == 0 || std::isupper(static_cast<unsigned char>(name[i])))
      return false;
  return name.compare(digits_at - mark.size(), mark.size(), mark) == 0;
}

void UseFolderSync(FolderSync sync) { g_folder_sync.store(sync); }

std::string ReplaceFileContents(const std::string& path, const std::string& contents) {
  FileReplacement out(path);
  out.Write(contents);
  return out.Commit();
}

std::string WriteNewFileContents(const std::string& path, const std::string& contents) {
  // Told before anything is written; the rename below still refuses a name taken meanwhile.
  if (platform::ExaminePath(path).kind != platform::PathKind::kNone) return kNameInUse;
  FileReplacement out(path);
  out.Write(contents);
  return out.CommitAsNew();
}
