// core/UnreadableFile.h
// A file of saved values that the program cannot read is moved out of the way of the next save
// instead of being written over: the values in it may still be mended by hand. The caller tells
// the user. Any thread; two callers must not move the same file at once.
#pragma once

#include <string>

constexpr const char* kUnreadableSuffix = ".unreadable";

// Renames the file to its name + kUnreadableSuffix, or + ".2", ".3" ... while that name is taken,
// so that a copy kept after an earlier damage is never written over. The new name; "" when the
// file could not be moved.
std::string MoveUnreadableFileAside(const std::string& path);
