#include "core/ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/ReplaceFile.h"

namespace {
// The system's words for the error the last failed call left in errno.
std::string LastError() { return std::generic_category().message(errno); }
}  // namespace

std::string ReadFileInPieces(const std::string& path,
                             const std::function<void(const uint8_t* bytes, std::size_t count)>& take) {
  // A folder opens for reading too; its first read fails with "Is a directory".
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return "cannot be read: " + LastError();
  uint8_t piece[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) take(piece, got);
  const bool failed = std::ferror(in) != 0;
  const std::string reason = failed ? "cannot be read: " + LastError() : "";
  std::fclose(in);
  return reason;
}

std::string ReadAllBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  return ReadFileInPieces(path, [&bytes](const uint8_t* piece, std::size_t count) {
    bytes.insert(bytes.end(), piece, piece + count);
  });
}

std::string WriteAllBytes(const std::string& path, const void* bytes, std::size_t count) {
  FileReplacement out(path);
  out.Write(bytes, count);
  const std::string problem = out.Commit();
  return problem.empty() ? "" : "cannot be written: " + problem;
}
