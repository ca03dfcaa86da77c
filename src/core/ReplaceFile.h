// core/ReplaceFile.h
// Writes a whole file so that a reader, or a crash half-way, finds either the old contents or the
// new ones, never half a file: the bytes go to a temporary name beside the file, which is then
// renamed over it in one step. Any thread; two writers of the same path must not overlap.
#pragma once

#include <string>

// True when the file now holds `contents`. On failure the old file is left as it was and the
// temporary file is removed.
bool ReplaceFileContents(const std::string& path, const std::string& contents);
