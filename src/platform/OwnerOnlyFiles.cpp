#include "platform/OwnerOnlyFiles.h"

#include <errno.h>
#include <sys/stat.h>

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

bool MakeOwnerOnlyFile(const std::string& path) { return ::chmod(path.c_str(), kOwnerOnlyFile) == 0; }

}  // namespace platform
