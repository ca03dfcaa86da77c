/*
 * XORs bytes with a keystream that steps once a byte. The state carries over between calls, so
 * both ends must pass the same bytes in the same order; a skipped byte puts what follows out of
 * step until the next Reseed.
 */
#include "network/StreamScrambler.h"

namespace {
// Goes through unsigned numbers because signed overflow is undefined.
int32_t WrapMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

StreamScramblerConstants ScramblerConstantsOf(const DataKeys& keys) {
  return {keys.link.increment, keys.link.modulus, keys.link.multiplier, keys.link.seed};
}

StreamScrambler::StreamScrambler(const StreamScramblerConstants& constants)
    : constants_(constants), value_(constants.startValue) {}

void StreamScrambler::Apply(uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    value_ = WrapAdd(WrapMultiply(value_, constants_.multiplier) % constants_.modulus,
                     constants_.increment);
    const uint32_t shift = phase_ % 3;
    bytes[i] ^= static_cast<uint8_t>(value_ >> shift);
    // Stays between 1 and 3 after a byte: the shifts run 0, 1, 2, then 3 % 3 = 0 again.
    phase_ = shift + 1;
  }
}

std::string StreamScrambler::ApplyToString(const std::string& text) {
  std::string copy = text;
  Apply(reinterpret_cast<uint8_t*>(copy.data()), copy.size());
  return copy;
}

void StreamScrambler::Reseed(int32_t seed) {
  value_ = seed;
  phase_ = 0;
}
