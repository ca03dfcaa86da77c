// When the receiver's request gate hands a new connection on: only once its association request
// has come whole, so that a receiving thread never waits for one; and what it refuses from the
// header alone.
#include <gtest/gtest.h>

#include <string>

#include "dicom/RequestGate.h"

namespace {
// Always six bytes: the type, a zero byte, then the length with its high byte first. The brace
// list of chars keeps the zero bytes, so a length of 205 (0xCD) gives 01 00 00 00 00 CD.
std::string Header(char type, uint32_t length) {
  return std::string{type, '\0', static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                     static_cast<char>(length >> 8), static_cast<char>(length)};
}
}  // namespace

TEST(RequestGate, WaitsForTheWholeRequestAndRefusesWhatIsNoneFromItsHeader) {
  // Bounds the length stated in the header, not the bytes on the wire: a stated 1048576 still
  // waits for 1048582 in all, and one more is refused.
  constexpr std::size_t kLongest = 1 << 20;
  struct Case {
    const char* what;
    std::string bytes;
    RequestVerdict::Kind kind;
    // Counts the six header bytes too, so a stated length of 205 needs 211; before the header is
    // complete it is just 6.
    std::size_t needed;       // kWait
    const char* refusal;      // kRefuse
    unsigned char reason;     // kRefuse
  };
  // The partial header passes its size of 3, since a plain literal would end at its first zero
  // byte. The random bytes state a length past the limit as well, yet the expected refusal names
  // the type, so the type has to be judged before the length.
  const Case cases[] = {
      {"nothing yet: a header first", "", RequestVerdict::kWait, 6, "", 0},
      {"part of a header", std::string("\x01\x00\x00", 3), RequestVerdict::kWait, 6, "", 0},
      {"a request of 205 bytes, header only", Header('\x01', 205), RequestVerdict::kWait, 211, "", 0},
      {"a request of 205 bytes, whole", Header('\x01', 205) + std::string(205, 'x'), RequestVerdict::kWhole, 211,
       "", 0},
      {"an empty request", Header('\x01', 0), RequestVerdict::kWhole, 6, "", 0},
      {"the first 64 KiB of a 200,000-byte request", Header('\x01', 199994) + std::string(65530, 'x'),
       RequestVerdict::kWait, 200000, "", 0},
      {"a request as long as taken", Header('\x01', kLongest), RequestVerdict::kWait, kLongest + 6, "", 0},
      {"a request longer than taken", Header('\x01', kLongest + 1), RequestVerdict::kRefuse, 0,
       "its association request of 1048577 bytes is longer than the 1048576 taken", 6},
      {"a data PDU first", Header('\x04', 16000), RequestVerdict::kRefuse, 0,
       "its first PDU (type 0x04) is no association request", 2},
      {"random bytes", Header('\x7f', 0xffffffffu), RequestVerdict::kRefuse, 0,
       "its first PDU (type 0x7F) is no association request", 1},
  };
  for (const Case& c : cases) {
    const RequestVerdict verdict = JudgeRequest(c.bytes, kLongest);
    EXPECT_EQ(verdict.kind, c.kind) << c.what;
    // A refused request has no byte count to wait for, so its 0 in the table is not compared.
    if (c.kind != RequestVerdict::kRefuse) {
      EXPECT_EQ(verdict.needed, c.needed) << c.what;
    }
    EXPECT_EQ(verdict.refusal, c.refusal) << c.what;
    EXPECT_EQ(verdict.reason, c.reason) << c.what;
  }
}
