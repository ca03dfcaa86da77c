#include "platform/OwnerOnlyFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace platform {
namespace {
constexpr mode_t kOwnerOnlyFolder = S_IRWXU;
constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;
}  // namespace

std::string MakeOwnerOnlyFolder(const std::string& path) {
  // Made without the others' bits, so that no other account can enter it for a moment either.
  if (::mkdir(path.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) return LastSystemError();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return LastSystemError();
  if (!S_ISDIR(status.st_mode)) return "a file of that name is in the way";
  // The umask may have taken the owner's own bits, or the folder was there with others' bits.
  if ((status.st_mode & 07777) != kOwnerOnlyFolder && ::chmod(path.c_str(), kOwnerOnlyFolder) != 0)
    return LastSystemError();
  return "";
}

bool CreateOwnerOnlyFile(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyFile);
  if (file < 0) return false;
  const bool set = ::fchmod(file, kOwnerOnlyFile) == 0;  // whatever bits the umask took
  ::close(file);
  return set;
}

}  // namespace platform
