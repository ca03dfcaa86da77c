// Fuzz target: string records read from a File buffer, as the atlas readers read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  File file;
  if (file.Put(data, static_cast<uint32_t>(size)) != BufferResult::Success) return 0;
  file.Rewind();
  std::string text;
  while (file.GetString(text) == BufferResult::Success) {
    if (text.size() > kMaxLengthPrefixedBlock || file.Position() > file.Size()) __builtin_trap();
  }
  if (file.Position() > file.Size()) __builtin_trap();
  return 0;
}
