// Fuzz target: the count packets of a folder exchange. An accepted count is the number its text
// starts with, and reading never runs past the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/WinsockDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int32_t count = 0;
  if (WinsockDirectory::ReadCount(text, count) && text.find_first_of("0123456789") == std::string::npos)
    __builtin_trap();
  return 0;
}
