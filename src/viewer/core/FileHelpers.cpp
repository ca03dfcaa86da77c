/*
 * Reads files whole, strips extensions and keeps one process-wide copy of the working directory.
 * Failures come back as 0 or an empty result, so a caller cannot tell a missing file from an empty
 * one.
 */
#include "viewer/core/FileHelpers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {
std::string ReadCurrentDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string() : current.string();
}

std::string& StoredBaseFolder() {
  static std::string folder = ReadCurrentDirectory();
  return folder;
}
}  // namespace

uint32_t FileSizeOf(const std::string& path) {
  // A folder opens for reading too, and its "size" is no byte count.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return 0;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<uint32_t>(size);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  const uint32_t size = FileSizeOf(path);
  if (size == 0) return {};
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return {};
  std::vector<uint8_t> bytes(size);
  // fread may deliver fewer bytes than FileSizeOf reported, so the vector shrinks to what was
  // read.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

std::string StripExtension(const std::string& path) {
  const std::string::size_type at = path.rfind('.');
  // "a.txt" gives "a", while ".txt" stays whole, since cutting at 0 would leave nothing.
  if (at == std::string::npos || at == 0) return path;
  return path.substr(0, at);
}

std::string GetWorkingDirectory() {
  // Also changes what references already returned by BaseFolder read.
  StoredBaseFolder() = ReadCurrentDirectory();
  return StoredBaseFolder();
}

const std::string& BaseFolder() { return StoredBaseFolder(); }
