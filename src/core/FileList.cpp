/*
 * Turns a directory listing into two growing lists, one of folders and one of files, and orders
 * log files by name. Scan passes each entry through ShouldList before anything else, so a skipped
 * folder is neither listed nor entered. Results are appended: scanning twice with one FileList
 * keeps both listings.
 */
#include "core/FileList.h"

#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "platform/FileSystem.h"

namespace {
// An entry whose name contains any of these is never listed.
const char* const kSkippedNameParts[] = {"Kestrin", "Dorvath", ".svn", ".zip", ".db", ".ilk", ".pdb", ".map"};

// The key of a log file: its last path component ("/" included) from the sixth character on.
std::string LogSortKey(const FileListEntry& entry) {
  // In "/ABCD 20240102 030405.log" the "/" and the four letters fill places 0 to 4, so the key is
  // " 20240102 030405.log"; digits of fixed width make text order equal time order.
  const std::string last = LastPathComponent(entry.path);
  return last.size() > 5 ? last.substr(5) : "";
}
}  // namespace

void FileList::Scan(const std::string& folder, bool recurse, const std::string& extension) {
  const std::string message = "FileList Checking Directory: " + folder;
  LogBegin(message);
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(folder, entries);
  for (const platform::DirectoryEntry& entry : entries) {
    if (!ShouldList(folder, entry.name)) continue;
    if (entry.is_folder) {
      folders.push_back({folder + entry.name, 0});
      // The false ends the descent after one level, and the "" drops the extension test there.
      if (recurse) Scan(folder + entry.name + "/", false, "");
    } else if (extension.empty() || ExtensionOf(Trim(entry.name)) == extension) {
      files.push_back({folder + entry.name, static_cast<int64_t>(entry.size)});
    }
  }
  LogEnd(message);
}

bool FileList::ShouldList(const std::string& folder, const std::string& name) {
  if (name == "." || name == "..") return false;
  // A part counts anywhere in the name, so "a.mapping.txt" is skipped for its ".map".
  for (const char* part : kSkippedNameParts)
    if (name.find(part) != std::string::npos) return false;
  return !IsCurrentLogFile(folder + name);
}

std::string FileList::GetName(int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return "";
  return files[static_cast<std::size_t>(index)].path;
}

void SortLogFilesByTime(FileList& list) {
  std::vector<FileListEntry>& files = list.files;
  // A selection sort: on equal keys the first one found stays first.
  for (std::size_t position = 0; position + 1 < files.size(); ++position) {
    std::size_t smallest = position;
    std::string smallest_key = LogSortKey(files[position]);
    for (std::size_t i = position + 1; i < files.size(); ++i) {
      std::string key = LogSortKey(files[i]);
      if (key < smallest_key) {
        smallest = i;
        smallest_key = std::move(key);
      }
    }
    if (smallest != position) std::swap(files[position], files[smallest]);
  }
}
