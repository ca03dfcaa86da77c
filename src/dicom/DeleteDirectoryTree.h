// dicom/DeleteDirectoryTree.h
// Silent recursive deletion of the DICOM receiver's storage folder (at start and at shutdown).
// Deleting a whole tree is dangerous, so only an absolute path strictly inside the base folder
// whose last folder is the receiver's storage folder ("Scratch") is deleted: a relative path, "/",
// ".", the base folder itself, anything outside it (also through ".."), any other folder name and
// paths longer than 519 characters are refused and left alone. Any thread.
#pragma once

#include <string>

// Result codes in the manner of the shell's delete operation: 0 done (also when nothing was there).
constexpr int kDeleteDone = 0;
constexpr int kDeleteTooLong = 1;  // longer than 519 characters after trailing separators are cut
constexpr int kDeleteRefused =
    2;                            // relative, not strictly inside the base folder, or not "Scratch"
constexpr int kDeleteFailed = 3;  // something inside could not be removed

// The last folder of every path that may be deleted.
constexpr const char* kStorageFolderName = "Scratch";

// Trailing "/" (and "\") are cut first.
int DeleteDirectoryTree(const std::string& path, const std::string& base_folder);
// With the program's base folder (BaseFolder()).
int DeleteDirectoryTree(const std::string& path);
// Whether DeleteDirectoryTree would touch the path at all.
bool IsDeletableStorageFolder(const std::string& path, const std::string& base_folder);
