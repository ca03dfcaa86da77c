// network/StreamScrambler.h
// The keystream that scrambles the server link's text messages once the seed exchange has run.
// An obfuscation shared with the server, not encryption: it keeps no secret from anyone who holds
// the program. Per byte: value = (value * multiplier) % modulus + increment in signed 32-bit
// arithmetic that wraps (remainder of truncating division); shift = phase % 3; byte ^= low 8 bits
// of (value >> shift), sign propagating; phase + 1. One state serves both directions of a link, so
// it advances over every scrambled byte in the order the link sends and receives them. The same
// call scrambles and unscrambles. Owned by one client; its thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DataKeys.h"

struct StreamScramblerConstants {
  int32_t increment;
  int32_t modulus;  // 1 or more
  int32_t multiplier;
  int32_t startValue;
};

// The link's constants among the data keys (the servers hold the same values).
StreamScramblerConstants ScramblerConstantsOf(const DataKeys& keys = CurrentDataKeys());

class StreamScrambler {
 public:
  explicit StreamScrambler(const StreamScramblerConstants& constants);

  // Scrambles (or unscrambles) count bytes in place, first to last, advancing the state.
  void Apply(uint8_t* bytes, std::size_t count);
  // A scrambled copy of the text, zero bytes included.
  std::string ApplyToString(const std::string& text);
  // The seed exchange's new start: value := seed, phase := 0.
  void Reseed(int32_t seed);

  int32_t CurrentValue() const { return value_; }
  uint32_t Phase() const { return phase_; }

 private:
  StreamScramblerConstants constants_;
  int32_t value_;
  uint32_t phase_ = 0;
};
