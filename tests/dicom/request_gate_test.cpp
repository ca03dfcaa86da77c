// When the receiver's request gate hands a new connection on: only once its association request
// has come whole, so that a receiving thread never waits for one.
#include <gtest/gtest.h>

#include <string>

#include "dicom/RequestGate.h"

namespace {
std::string Header(char type, uint32_t length) {
  return std::string{type, '\0', static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                     static_cast<char>(length >> 8), static_cast<char>(length)};
}
}  // namespace

TEST(RequestGate, WaitsForTheWholeRequestUnlessDcmtkRefusesItFromItsHeader) {
  constexpr std::size_t kLongest = 1 << 20;
  struct Case {
    const char* what;
    std::string first_bytes;
    bool tls;
    std::size_t expected;
  };
  const Case cases[] = {
      {"nothing yet: a header first", "", false, 6},
      {"part of a header", std::string("\x01\x00\x00", 3), false, 6},
      {"a request of 205 bytes", Header('\x01', 205), false, 211},
      {"an empty request", Header('\x01', 0), false, 6},
      {"a long request: enough of it", Header('\x01', 200000), false, kEnoughOfALongRequest},
      {"a request longer than taken at all", Header('\x01', kLongest + 1), false, 6},
      {"a data PDU first", Header('\x04', 16000), false, 6},
      {"random bytes", Header('\x7f', 0xffffffffu), false, 6},
      {"TLS: its first byte", "", true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RequestBytesToWaitFor(c.first_bytes, kLongest, c.tls), c.expected) << c.what;
}
