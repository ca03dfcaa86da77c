/*
 * Wraps POSIX file calls and turns their outcomes into a value, a bool or a short reason phrase.
 * The functions keep no state of their own; what passes between them is errno, which ReasonOf puts
 * into words and which a later system call may overwrite. ExaminePath is the common look-up:
 * MakeFolderProblem uses it to judge a name that is taken, ListDirectory to describe each entry.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/AccountModes.h"

namespace platform {

PathInfo ExaminePath(const std::string& path) {
  PathInfo info;
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return info;
  if (S_ISDIR(status.st_mode)) {
    info.kind = PathKind::kFolder;
  } else {
    info.kind = PathKind::kFile;
    info.size = static_cast<uint64_t>(status.st_size);
    info.special = !S_ISREG(status.st_mode);
  }
  info.modified = static_cast<int64_t>(status.st_mtime);
  return info;
}

namespace {
std::string ReasonOf(int error) {
  char buffer[256];
  std::string reason = ::strerror_r(error, buffer, sizeof buffer);  // GNU: the text, maybe not in buffer
  // tolower is undefined for a negative char, which a byte above 127 can be, hence the cast.
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}
}  // namespace

bool MakeFolder(const std::string& path) { return MakeFolderProblem(path).empty(); }

std::string MakeFolderProblem(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) {
    // Made, and usable by this account whatever the group's modes: a group that cannot write in it
    // is the lesser loss.
    static_cast<void>(ShareNewFolderWithParentsGroup(path));
    return "";
  }
  // Kept before ExaminePath runs, whose stat may change errno.
  const int error = errno;
  // EEXIST says only that the name is taken: a folder there is success, while a file or a dangling
  // link is in the way.
  if (error == EEXIST && ExaminePath(path).kind != PathKind::kFolder) return "a file of that name is in the way";
  return error == EEXIST ? "" : ReasonOf(error);
}

std::string FolderWriteProblem(const std::string& folder, const std::string& trial_name) {
  const std::string path = folder + (!folder.empty() && folder.back() != '/' ? "/" : "") + trial_name;
  // An existing file of this name is emptied here and removed below, so the trial name must be one
  // that nothing else uses.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return ReasonOf(errno);
  // A byte is really written because a full disk may still let an empty file be made; close is
  // checked too, since some file systems report a failed write only there.
  const char byte = 0;
  int error = ::write(file, &byte, 1) == 1 ? 0 : errno;
  if (::close(file) != 0 && error == 0) error = errno;
  ::unlink(path.c_str());
  return error == 0 ? "" : ReasonOf(error);
}

std::string FileOpenProblem(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return ReasonOf(errno);
  ::close(file);
  return "";
}

std::string SystemErrorText(int error) { return ReasonOf(error); }

// Successful calls do not normally set errno back to 0, so an old failure shows here until
// ForgetSystemError clears it on the same thread.
std::string LastSystemError() { return errno == 0 ? "" : ReasonOf(errno); }
void ForgetSystemError() { errno = 0; }

namespace {
// remove deletes files, links and empty folders alike. The -1 stops the walk at the first failure:
// what went before stays deleted, the rest remains.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path) == 0 ? 0 : -1; }
}  // namespace

bool RemoveFolderTree(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISDIR(status.st_mode)) return false;
  // FTW_PHYS: links are entries, not folders to enter; FTW_DEPTH: contents before their folder.
  return ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return false;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  while (const dirent* found = ::readdir(directory)) {
    DirectoryEntry entry;
    entry.name = found->d_name;
    entry.is_hidden = entry.name[0] == '.';
    // ExaminePath follows links: a link to a folder lists as a folder, and a dangling link is
    // still listed, with size 0.
    const PathInfo info = ExaminePath(prefix + entry.name);
    entry.is_folder = info.kind == PathKind::kFolder;
    entry.size = info.size;
    entries.push_back(std::move(entry));
  }
  ::closedir(directory);
  return true;
}

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool SyncFile(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  // close stands first so that the descriptor is released even when the sync failed.
  return ::close(descriptor) == 0 && synced;
}

bool SyncFileSystem(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::syncfs(descriptor) == 0;
  return ::close(descriptor) == 0 && synced;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "";
  std::string folder(buffer);
  // The length test keeps the root as "/"; an empty result would mean failure.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace platform
