// Fuzz target: string records read from a scrambled stream, as the table readers read them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/Encryptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Encryptor::BeginStream(in);
  std::string text;
  for (int record = 0; record < 64 && in.good(); ++record) {
    ReadEncryptedString(in, text);
    if (text.size() > kMaxLengthPrefixedBlock) __builtin_trap();
  }
  return 0;
}
