#include "linkserver/DemoScrambler.h"

namespace linkserver {
namespace {

// The signed 32-bit number with the same low 32 bits.
int64_t To32(int64_t value) {
  int64_t low = value & 0xFFFFFFFFll;
  return low >= 0x80000000ll ? low - 0x100000000ll : low;
}

}  // namespace

std::string DemoScrambler::Run(const std::string& text) {
  std::string out = text;
  for (char& byte : out) {
    const int64_t product = To32(x_ * keys_.a);
    const int64_t magnitude = (product < 0 ? -product : product) % keys_.m;
    x_ = To32((product < 0 ? -magnitude : magnitude) + keys_.c);
    const int shift = static_cast<int>(n_ % 3);
    // Floor division by a power of two is the arithmetic shift.
    const int64_t key = x_ >= 0 ? (x_ >> shift) : -((-x_ + (1ll << shift) - 1) >> shift);
    byte = static_cast<char>(static_cast<uint8_t>(byte) ^ static_cast<uint8_t>(key & 0xFF));
    ++n_;
  }
  return out;
}

}  // namespace linkserver
