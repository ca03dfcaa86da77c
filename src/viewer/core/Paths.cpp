/*
 * Turns times into text and takes slash-separated paths apart. Most of the path functions work on
 * the string alone; FileTimeText, FileExists and CreateDirectoryPath ask the file system.
 */
#include "viewer/core/Paths.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <ctime>
#include <fstream>

#include "viewer/core/StringHelpers.h"

int64_t Now64() { return static_cast<int64_t>(std::time(nullptr)); }

std::string FormatTime(const std::string& format, int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm fields{};
  if (gmtime_r(&t, &fields) == nullptr) return "";
  char buffer[64];
  // strftime returns 0 when the text and its terminator exceed 64 bytes, so the result is then
  // empty.
  const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &fields);
  return std::string(buffer, length);
}

std::string SystemTimeText(const CalendarTime& t) {
  return FormatString("%d%02d%02d %02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string FileTimeText(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return path + " does not exist.";
  std::tm fields{};
  gmtime_r(&info.st_mtime, &fields);
  // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and 3.
  return SystemTimeText({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                         fields.tm_sec});
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // A regular file that this process cannot open for reading counts as absent.
  return std::ifstream(path).is_open();
}

void CreateDirectoryPath(const std::string& path) {
  // Makes only the folders that a "/" follows: "a/b/c" makes "a", then "a/b". Starting at 1 skips
  // a leading "/", which would give an empty name.
  for (std::string::size_type at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return;
  }
}

std::string CleanPath(const std::string& path) {
  return ReplaceAll(ReplaceAll(ReplaceAll(path, "//", "/"), "/./", "/"), "\\", "/");
}

std::string DirectoryOf(const std::string& path) {
  const std::string::size_type at = path.rfind('/');
  return CleanPath(at == std::string::npos ? path : path.substr(0, at));
}

std::string LastPathComponent(const std::string& path) {
  const std::string::size_type at = path.rfind('/');
  // Keeps the slash, so "a/b" gives "/b", where FileNameOf gives "b".
  return at == std::string::npos ? path : CleanPath(path.substr(at));
}

std::string FileNameOf(const std::string& path) {
  const std::string::size_type at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string::size_type at = path.rfind('.');
  // The dot stays: "x.tar.gz" gives ".gz".
  return at == std::string::npos ? "" : CleanPath(path.substr(at));
}
