// dicom/DeleteDirectoryTree.h
// Silent recursive deletion of the DICOM receiver's storage folder (at start and at shutdown).
// Deleting a whole tree is dangerous, so only a folder strictly inside the base folder is deleted:
// an empty path, "/", ".", the base folder itself, anything outside it (also through "..") and
// paths longer than 519 characters are refused and left alone. Any thread.
#pragma once

#include <string>

// Result codes in the manner of the shell's delete operation: 0 done (also when nothing was there).
constexpr int kDeleteDone = 0;
constexpr int kDeleteTooLong = 1;     // longer than 519 characters after trailing separators are cut
constexpr int kDeleteRefused = 2;     // not strictly inside the base folder
constexpr int kDeleteFailed = 3;      // something inside could not be removed

// Trailing "/" (and "\") are cut first; a relative path is taken relative to the base folder.
int DeleteDirectoryTree(const std::string& path, const std::string& base_folder);
// With the program's base folder (BaseFolder()).
int DeleteDirectoryTree(const std::string& path);
// Whether DeleteDirectoryTree would touch the path at all.
bool IsDeletableStorageFolder(const std::string& path, const std::string& base_folder);
