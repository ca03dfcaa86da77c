/*
 * Looks up or adds a single folder entry, with system calls that act on a link itself.
 */
#include "platform/FileEntries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>

namespace platform {

EntryKind EntryKindOf(const std::string& path) {
  struct stat facts {};
  // Any failure gives kNone, even a parent folder that may not be searched.
  if (::lstat(path.c_str(), &facts) != 0) return EntryKind::kNone;
  if (S_ISREG(facts.st_mode)) return EntryKind::kFile;
  if (S_ISLNK(facts.st_mode)) return EntryKind::kLink;
  if (S_ISDIR(facts.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

std::string AddHardLink(const std::string& existing, const std::string& name) {
  // With flags 0 a symbolic link is itself given the second name; a name already in use fails and
  // is not replaced.
  if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), 0) == 0) return "";
  std::string reason = std::generic_category().message(errno);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

}  // namespace platform
