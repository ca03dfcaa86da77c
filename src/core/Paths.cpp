/*
 * Turns times into UTC texts, asks the platform layer about files and folders, and cuts and joins
 * paths as plain strings. The cutting and joining never looks at the disk, so ".." stays as it is
 * and a path need not exist. LastPathComponent keeps its leading "/", and the destination
 * functions rely on CleanPath to fold the double separator this gives.
 */
#include "core/Paths.h"

#include <ctime>
#include <fstream>

#include "core/StringHelpers.h"
#include "platform/Calendar.h"
#include "platform/FileSystem.h"

namespace {
// A regular file that this process may open for reading.
bool IsReadableFile(const std::string& path, platform::PathInfo& info) {
  info = platform::ExaminePath(path);
  if (info.kind != platform::PathKind::kFile) return false;
  std::ifstream probe;
  probe.rdbuf()->pubsetbuf(nullptr, 0);  // only opened: no buffer needed
  probe.open(path);
  return probe.is_open();
}
}  // namespace

int64_t Now64() { return static_cast<int64_t>(std::time(nullptr)); }

std::string FormatTime(const std::string& format, int64_t time) {
  std::tm fields{};
  if (!platform::UtcFields(time, fields)) return "";
  char buffer[64];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &fields);
  // strftime returns 0 when the text does not fit and leaves the buffer unspecified; the length of
  // 0 then gives "".
  return std::string(buffer, length);
}

std::string SystemTimeText(const CalendarTime& t) {
  return FormatString("%d%02d%02d %02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string FileTimeText(const std::string& path) {
  platform::PathInfo info;
  std::tm fields{};
  // The order matters: IsReadableFile fills info before its modified time is read.
  if (!IsReadableFile(path, info) || !platform::UtcFields(info.modified, fields)) return path + " does not exist.";
  return SystemTimeText({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                         fields.tm_sec});
}

bool FileExists(const std::string& path) {
  platform::PathInfo info;
  return IsReadableFile(path, info);
}

void CreateDirectoryPath(const std::string& path) {
  // Starting at 1 skips the root "/" of an absolute path. "a/b/c.txt" makes "a", then "a/b"; the
  // first failure ends the walk, since deeper folders need that one.
  for (std::string::size_type at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    if (!platform::MakeFolder(path.substr(0, at))) return;
  }
}

std::string CleanPath(const std::string& path) {
  // Backslashes are turned last, so separators they produce are not folded: two in a row become
  // "//" and stay so.
  return ReplaceAll(ReplaceAll(ReplaceAll(path, "//", "/"), "/./", "/"), "\\", "/");
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string DirectoryOf(const std::string& path) {
  const std::string::size_type at = path.rfind('/');
  // Without a "/" the whole path comes back, not ""; "/x" gives "".
  return CleanPath(at == std::string::npos ? path : path.substr(0, at));
}

std::string LastPathComponent(const std::string& path) {
  const std::string::size_type at = path.rfind('/');
  return at == std::string::npos ? path : CleanPath(path.substr(at));
}

std::string FileNameOf(const std::string& path) {
  const std::string::size_type at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string::size_type at = path.rfind('.');
  return at == std::string::npos ? "" : CleanPath(path.substr(at));
}

std::string LogDestinationPath(const std::string& path, const std::string& folder_name, const std::string&) {
  const std::string last = LastPathComponent(path);
  if (folder_name == last) return CleanPath("Viewer/Logs/" + folder_name);
  return CleanPath("Viewer/Logs/" + folder_name + "/" + last);
}

std::string ZoduDestinationPath(const std::string& path, const std::string&, const std::string& folder_name) {
  // For "a/x.dat" and folder name "f" the joined text holds "f//x.dat", cleaned to
  // "Viewer/Zodu/f/x.dat".
  return CleanPath("Viewer/Zodu/" + folder_name + "/" + LastPathComponent(path));
}
