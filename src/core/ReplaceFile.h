// core/ReplaceFile.h
// Writes a whole file so that a reader, or a crash half-way, finds either the old contents or the
// new ones, never half a file: the bytes go to a temporary name beside the file, which is then
// renamed over it in one step. Any thread; two writers of the same path must not overlap.
#pragma once

#include <string>

// The reason given when a folder stands where the file goes.
constexpr const char* kFolderInFilesPlace = "a folder has its name";

// "" when the file now holds `contents`; otherwise why not, in words for the user: "a folder has
// its name", or the system's reason ("no space left on device", "permission denied"). On failure
// the old file is left as it was and the temporary file is removed.
std::string ReplaceFileContents(const std::string& path, const std::string& contents);
