// atlasgen/OutputFile.h
// Every file atlasgen writes goes through the program's writer (core/ReplaceFile.h), whole, with
// the folders it needs made. A file that cannot be written is thrown as OutputNotWritten, so that
// the writing stops at the first failure: the atlasgen program turns it into its one line, a
// test into its failure. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atlasgen {

struct OutputNotWritten {
  std::string path;
  std::string reason;  // "cannot be written: <the system's words>"
};

void WriteOutputFile(const std::string& path, const std::string& bytes);
void WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace atlasgen
