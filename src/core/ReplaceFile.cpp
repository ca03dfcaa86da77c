#include "core/ReplaceFile.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/FileSystem.h"

namespace {
// Why the last step failed, from errno: the system's words, begun in lower case, as they follow a
// colon in the caller's message.
std::string FailureReason(const std::string& path, int error) {
  if (platform::ExaminePath(path).kind == platform::PathKind::kFolder) return kFolderInFilesPlace;
  std::string reason = error != 0 ? std::generic_category().message(error) : "it cannot be written";
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}
}  // namespace

std::string ReplaceFileContents(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".tmp";
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
      const int error = errno;
      platform::RemoveFile(temporary);
      return FailureReason(path, error);
    }
  }
  errno = 0;
  if (platform::RenameFile(temporary, path)) return "";
  const int error = errno;
  platform::RemoveFile(temporary);
  return FailureReason(path, error);
}
