// linkserver/DemoScrambler.h
// The demo server's own implementation of the link's text-message keystream, written apart from
// the program's so that the two cannot share a mistake; both are checked against worked vectors.
// Per byte: x = x * a (kept to 32 bits, as a signed number), r = x mod m truncated towards zero,
// x = r + c (kept to 32 bits); key = x shifted right by (n mod 3), sign copied in; n counts bytes.
// One state per connection, for both directions. One thread.
#pragma once

#include <cstdint>
#include <string>

namespace linkserver {

struct DemoScramblerKeys {
  int32_t c = 12345;       // increment
  int32_t m = 2147483647;  // modulus, 1 or more
  int32_t a = 1103515245;  // multiplier
  int32_t x0 = 20061;      // start value
};

class DemoScrambler {
 public:
  explicit DemoScrambler(const DemoScramblerKeys& keys) : keys_(keys), x_(keys.x0) {}
  // Scrambles or unscrambles the text, advancing the state by its length.
  std::string Run(const std::string& text);
  void Restart(int32_t seed) {
    x_ = seed;
    n_ = 0;
  }

 private:
  DemoScramblerKeys keys_;
  int64_t x_;
  uint64_t n_ = 0;
};

}  // namespace linkserver
