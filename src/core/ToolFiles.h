// core/ToolFiles.h
// Whole-file reads and writes of the command-line tools that say why they failed in the system's
// words, for the tools' one line "<tool>: <path>: <reason>": "cannot be read: No such file or
// directory", "cannot be written: no space left on device". Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Hands the file's bytes to `take` piece by piece, from the first; "" once every byte is read,
// else why not ("cannot be read: <reason>"). The pieces handed before a failure stay handed.
std::string ReadFileInPieces(const std::string& path,
                             const std::function<void(const uint8_t* bytes, std::size_t count)>& take);
// The whole file into `bytes`; "" when it is read, else why not.
std::string ReadAllBytes(const std::string& path, std::vector<uint8_t>& bytes);
// Puts a file of `count` bytes in place of the file there was, whole (core/ReplaceFile.h); "" once
// it is there, else why not ("cannot be written: no space left on device"), the old file kept.
std::string WriteAllBytes(const std::string& path, const void* bytes, std::size_t count);
