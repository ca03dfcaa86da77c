/*
 * Makes the folders first, then writes; a non-empty text from WriteAllBytes is the failure reason
 * and becomes the exception. The byte-vector overload copies into a string so that both share this
 * one path.
 */
#include "atlasgen/OutputFile.h"

#include "core/Paths.h"
#include "core/ToolFiles.h"

namespace atlasgen {

void WriteOutputFile(const std::string& path, const std::string& bytes) {
  CreateDirectoryPath(path);
  if (const std::string why = WriteAllBytes(path, bytes.data(), bytes.size()); !why.empty())
    throw OutputNotWritten{path, why};
}

void WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteOutputFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace atlasgen
