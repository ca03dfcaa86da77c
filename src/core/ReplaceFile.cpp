#include "core/ReplaceFile.h"

#include <fstream>

#include "platform/FileSystem.h"

bool ReplaceFileContents(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
      platform::RemoveFile(temporary);
      return false;
    }
  }
  if (platform::RenameFile(temporary, path)) return true;
  platform::RemoveFile(temporary);
  return false;
}
