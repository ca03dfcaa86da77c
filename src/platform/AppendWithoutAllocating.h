// platform/AppendWithoutAllocating.h
// Appends bytes to a file through the system's calls alone (no buffered stream, no heap), for
// handlers that must say something when memory has run out. Any thread.
#pragma once

#include <cstddef>

namespace platform {

// Opens (creating it as fopen's "a" would), appends all the bytes, closes. False when the file
// cannot be opened or not every byte was written.
bool AppendWithoutAllocating(const char* path, const char* bytes, std::size_t size);

}  // namespace platform
