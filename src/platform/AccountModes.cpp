/*
 * Sets the process's file-creation mask and passes a parent folder's group sharing on to a new
 * folder.
 */
#include "platform/AccountModes.h"

#include <sys/stat.h>


namespace platform {
namespace {
std::string ParentOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string::size_type slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : trimmed.substr(0, slash);
}
}  // namespace

void KeepOtherAccountsFromWriting() {
  // umask can only be read by setting it, so the mask is 0 until the next call.
  const mode_t mask = ::umask(0);
  ::umask(mask | S_IWOTH);
}

bool ShareNewFolderWithParentsGroup(const std::string& path) {
  struct stat parent {};
  if (::stat(ParentOf(path).c_str(), &parent) != 0) return false;
  const bool shared = (parent.st_mode & S_ISGID) != 0 && (parent.st_mode & S_IWGRP) != 0;
  if (!shared) return true;
  struct stat folder {};
  if (::stat(path.c_str(), &folder) != 0) return false;
  // Under a shared parent, 0755 becomes 02775; chmod runs only when the bits differ.
  const mode_t mode = (folder.st_mode & 07777 & ~static_cast<mode_t>(S_IWOTH)) | S_IRWXG | S_ISGID;
  return mode == (folder.st_mode & 07777) || ::chmod(path.c_str(), mode) == 0;
}

}  // namespace platform
