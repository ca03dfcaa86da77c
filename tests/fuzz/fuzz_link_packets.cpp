// Fuzz target: link packets read from a peer's bytes, arriving in pieces of varying size, each
// payload unscrambled with the text-message keystream as the connection does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DataKeys.h"
#include "network/StreamScrambler.h"
#include "network/WinsockFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr uint32_t kLimit = 1u << 20;
  const std::size_t piece = data[0] % 16 + 1;  // the largest piece one receive call hands out
  std::size_t position = 1;
  const WinsockFile::ReceivePiece receive = [&](uint8_t* out, std::size_t length) -> long {
    const std::size_t count = std::min({length, piece, size - position});
    std::copy_n(data + position, count, out);
    position += count;
    return static_cast<long>(count);
  };
  StreamScrambler scrambler(ScramblerConstantsOf(BuiltInDataKeys()));
  std::vector<uint8_t> buffer;
  while (WinsockFile::Read(receive, buffer, kLimit)) {
    if (buffer.size() > kLimit) __builtin_trap();
    scrambler.Apply(buffer.data(), buffer.size());
  }
  return 0;
}
