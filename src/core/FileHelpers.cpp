/*
 * Answers questions about one file or path, and keeps the base folder in a single string that is
 * filled on first use and overwritten by GetWorkingDirectory.
 */
#include "core/FileHelpers.h"

#include <cstdio>

#include "platform/FileSystem.h"

namespace {
// A local static, so the initialiser of another global may ask for the folder too.
std::string& StoredBaseFolder() {
  static std::string folder = platform::CurrentDirectory();
  return folder;
}
}  // namespace

uint64_t FileSizeOf(const std::string& path) {
  // A folder opens for reading too, and its "size" is no byte count.
  const platform::PathInfo info = platform::ExaminePath(path);
  if (info.kind != platform::PathKind::kFile) return 0;
  // Opened only to prove it readable: an unreadable file counts as size 0.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return 0;
  std::fclose(in);
  return info.size;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  const uint64_t size = FileSizeOf(path);
  if (size == 0 || size > SIZE_MAX) return {};
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return {};
  std::vector<uint8_t> bytes(size);
  // Cuts the result to what was really read, should the file have shrunk since it was measured.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

std::string StripExtension(const std::string& path) {
  const std::string::size_type at = path.rfind('.');
  if (at == std::string::npos || at == 0) return path;
  return path.substr(0, at);
}

std::string GetWorkingDirectory() {
  StoredBaseFolder() = platform::CurrentDirectory();
  return StoredBaseFolder();
}

const std::string& BaseFolder() { return StoredBaseFolder(); }
