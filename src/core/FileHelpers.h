// core/FileHelpers.h
// Helpers on whole files and paths, and the base folder under which every data, state and log
// path of the program lies. Stateless except the base folder, which start-up writes on the main
// thread before other threads exist and everyone reads afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The size of a regular file in bytes; 0 when it cannot be opened.
uint64_t FileSizeOf(const std::string& path);
// The whole file; empty when it is empty or cannot be opened.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The path without the part from its last "." on; unchanged when it holds no "." or its last
// "." is its first character.
std::string StripExtension(const std::string& path);

// Reads the process's current directory, stores it as the base folder and returns a copy
// ("" when it cannot be read). Start-up calls it once the executable's folder is current.
std::string GetWorkingDirectory();
// The base folder as GetWorkingDirectory last read it (the directory current at load until then),
// without a trailing "/": callers append paths that begin with "/".
const std::string& BaseFolder();
