// core/FileList.h
// A listing of a folder's files and folders, entering its subfolders one level deep when asked,
// as the file chooser and the updater use it. Never listed: the calling thread's open log file,
// "." and "..", and every name that contains "Kestrin", "Dorvath", ".svn", ".zip", ".db", ".ilk",
// ".pdb" or ".map". Each scan brackets itself in the log with LogBegin/LogEnd.
// A FileList belongs to the thread that made it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileListEntry {
  std::string path;   // the listed folder's text followed by the entry's name
  int64_t value = 0;  // a file's size in bytes; 0 for a folder
};

class FileList {
 public:
  virtual ~FileList() = default;

  // Appends the entries of the folder, whose text ends in "/" (entry paths are the folder text
  // followed directly by the name). Files are kept when their extension (from the last ".", dot
  // included, case-sensitive) equals the one asked for, or always when it is "". With recurse,
  // each subfolder met is listed at once, one level only and with files of every extension.
  void Scan(const std::string& folder, bool recurse, const std::string& extension);

  // The skip test: true when the entry may be listed.
  static bool ShouldList(const std::string& folder, const std::string& name);

  // The path of the file at that index; "" when the index is out of range.
  std::string GetName(int32_t index) const;

  std::vector<FileListEntry> folders;  // in the order met
  std::vector<FileListEntry> files;    // in the order met
};

// Sorts the files of a listing of the log folder oldest first. Log files are named as four
// letters, a blank, "YYYYMMDD HHMMSS" and ".log", so the key is the file name from its blank on.
void SortLogFilesByTime(FileList& list);
