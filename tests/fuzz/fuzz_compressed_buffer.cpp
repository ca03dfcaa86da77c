// Fuzz target: compressed records read from a stream (the volume cache and the element files),
// and the round trip of the input itself through Compress, Write and Read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/CompressedBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (int record = 0; record < 8 && in.good(); ++record) {
      const CompressedBuffer read = CompressedBuffer::Read(in);
      if (read.data.size() != static_cast<std::size_t>(read.uncompressed_length)) __builtin_trap();
    }
  }
  const CompressedBuffer packed = CompressedBuffer::Compress(data, size);
  std::stringstream stream;
  if (!packed.Write(stream)) __builtin_trap();  // a fresh string stream cannot refuse it
  const CompressedBuffer unpacked = CompressedBuffer::Read(stream);
  if (unpacked.data.size() != size || (size > 0 && !std::equal(unpacked.data.begin(), unpacked.data.end(), data)))
    __builtin_trap();
  return 0;
}
