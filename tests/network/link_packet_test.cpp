/*
 * Checks how a packet, a four-byte length and then its payload, is written and read by
 * WinsockFile, and how texts are turned into packets. Most tests use no socket: RecordingSender
 * and ScriptedReceiver take the place of the send and receive calls, so partial sends, errors and
 * split arrivals happen exactly where a case puts them. What was sent is compared with bytes built
 * here by Framed, not by the code under test. The last test sends the same packets over a real
 * loopback connection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "core/log_capture.h"
#include "network/PacketText.h"
#include "network/WinsockFile.h"
#include "network/loopback_pair.h"

namespace link_packet_test {

namespace {

using Bytes = std::vector<uint8_t>;

// The length goes lowest byte first and does not count its own four bytes: a payload of 1001 bytes
// starts E9 03 00 00.
Bytes Framed(const std::string& payload) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  Bytes bytes = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                 static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// The bytes run through all 256 values before they repeat, so a piece sent twice, skipped or
// shifted shows up in a comparison unless the offset is a multiple of 256.
std::string Pattern(std::size_t length) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(i * 7 + 3);
  return text;
}

// A send call that records each piece offered and takes at most `limits[call]` bytes of it
// (everything once the list is used up); a limit of -1 fails the call with `error`.
struct RecordingSender {
  std::vector<long> limits;
  int32_t error = 0;
  std::vector<Bytes> offered;
  Bytes taken;

  long operator()(const uint8_t* data, std::size_t length) {
    offered.emplace_back(data, data + length);
    // The piece was recorded just above, so offered.size() is the number of this call counted from
    // 1, and a failed call uses up its entry like any other.
    long limit =
        offered.size() <= limits.size() ? limits[offered.size() - 1] : static_cast<long>(length);
    if (limit < 0) {
      // Set before returning -1, because the writer tells a retry from a failure by this code.
      platform::SetLastSocketError(error);
      if (error == 10055) limits[offered.size() - 1] = static_cast<long>(length);  // fails once
      return -1;
    }
    const std::size_t count = std::min<std::size_t>(length, static_cast<std::size_t>(limit));
    taken.insert(taken.end(), data, data + count);
    return static_cast<long>(count);
  }
};

// A receive call that hands out the stream in the chunk sizes given (the rest in one go), then
// reports the peer closed.
struct ScriptedReceiver {
  // The tests fill this struct by position, the stream first and then the chunks, so the order of
  // the fields matters.
  Bytes stream;
  std::deque<std::size_t> chunks;
  std::size_t position = 0;

  // Each call uses up one chunk entry, even when it asks for less than the entry allows; the
  // difference is not carried over. At the end of the stream the count is 0, which is how a closed
  // peer looks to the reader.
  long operator()(uint8_t* data, std::size_t length) {
    std::size_t count = std::min(length, stream.size() - position);
    if (!chunks.empty()) {
      count = std::min(count, chunks.front());
      chunks.pop_front();
    }
    std::copy_n(stream.begin() + position, count, data);
    position += count;
    return static_cast<long>(count);
  }
};

bool WriteWith(RecordingSender& sender, const std::string& payload) {
  // The lambda holds the sender by reference; a copy would keep the record to itself and leave the
  // caller's empty.
  return WinsockFile::Write(
      payload.data(), static_cast<uint32_t>(payload.size()),
      [&sender](const uint8_t* data, std::size_t length) { return sender(data, length); });
}

// The default limit is 1 MiB, so a test with a larger packet must pass its own.
bool ReadWith(ScriptedReceiver& receiver, Bytes& buffer, uint32_t limit = 1u << 20) {
  return WinsockFile::Read(
      [&receiver](uint8_t* data, std::size_t length) { return receiver(data, length); }, buffer,
      limit);
}

}  // namespace

TEST(LinkPacketWrite, FramesThePayloadAndSendsItInPiecesOfAtMost32768) {
  const struct {
    const char* label;
    std::string payload;
    // The length travels in the first piece and counts towards its size: 100000 + 4 is three
    // pieces of 32768 and one of 1700, and 32764 + 4 fills one piece exactly.
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"empty", "", {4}},
      {"Goodbye with its zero", std::string("Goodbye", 8), {12}},
      {"100 000 bytes", Pattern(100000), {32768, 32768, 32768, 1700}},
      {"one piece exactly", Pattern(32764), {32768}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingSender sender;
    ASSERT_TRUE(WriteWith(sender, c.payload));
    EXPECT_EQ(sender.taken, Framed(c.payload));
    std::vector<std::size_t> sizes;
    for (const Bytes& piece : sender.offered) sizes.push_back(piece.size());
    EXPECT_EQ(sizes, c.pieces);
  }
  RecordingSender empty;
  ASSERT_TRUE(WriteWith(empty, ""));
  // The zeros are spelled out, so this check does not rest on Framed.
  EXPECT_EQ(empty.taken, (Bytes{0, 0, 0, 0}));
}

TEST(LinkPacketWrite, APartialSendResumesAtTheFirstByteNotTaken) {
  const std::string payload = Pattern(40000);
  RecordingSender sender;
  // The first call takes 1000 of 32768 bytes. The second is offered a full piece from byte 1000,
  // since 39004 bytes are left, and takes 5, so the third must start at byte 1005.
  sender.limits = {1000, 5};
  ASSERT_TRUE(WriteWith(sender, payload));
  EXPECT_EQ(sender.taken, Framed(payload));
  const Bytes framed = Framed(payload);
  ASSERT_GE(sender.offered.size(), 3u);
  EXPECT_EQ(sender.offered[1], Bytes(framed.begin() + 1000, framed.begin() + 1000 + 32768));
  EXPECT_EQ(sender.offered[2].front(), framed[1005]);
}

TEST(LinkPacketWrite, NoBuffersRetriesTheSamePieceAndOtherErrorsFailWithALogLine) {
  const std::string payload = Pattern(50000);
  RecordingSender busy;
  busy.limits = {-1};
  busy.error = 10055;
  ASSERT_TRUE(WriteWith(busy, payload));
  EXPECT_EQ(busy.taken, Framed(payload));
  EXPECT_EQ(busy.offered[0], busy.offered[1]);

  LogCapture log;
  RecordingSender broken;
  broken.limits = {32768, -1};
  broken.error = 10054;
  EXPECT_FALSE(WriteWith(broken, payload));
  // Two calls, the piece taken and the one that failed: a reset connection is not tried again.
  EXPECT_EQ(broken.offered.size(), 2u);
  ASSERT_EQ(log.Messages().size(), 1u);
  const std::string line = log.Messages()[0];
  EXPECT_EQ(line.rfind("* ", 0), 0u) << line;
  EXPECT_NE(line.find("|WinsockFile::Write WRITE ERROR 1 WSAECONNRESET"), std::string::npos)
      << line;
}

TEST(LinkPacketRead, ReadsTheLengthExactlyHoweverTheBytesArrive) {
  const std::string payload = Pattern(70000);
  const struct {
    const char* label;
    std::deque<std::size_t> chunks;
  } cases[] = {
      {"whole", {}},
      {"length split 2 and 2", {2, 2}},
      {"length split 1, 2, 1", {1, 2, 1}},
      {"a byte at a time at first", {1, 1, 1, 1, 1, 1, 1}},
      {"length with the payload's first bytes", {3, 9000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedReceiver receiver{Framed(payload), c.chunks};
    // Old content must be replaced, not added to.
    Bytes buffer = {9, 9, 9};
    ASSERT_TRUE(ReadWith(receiver, buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), payload);
  }
  ScriptedReceiver empty{Framed(""), {}};
  Bytes buffer = {1, 2};
  ASSERT_TRUE(ReadWith(empty, buffer));
  EXPECT_TRUE(buffer.empty());
  ScriptedReceiver with_nul{Framed(std::string("Goodbye", 8)), {}};
  ASSERT_TRUE(ReadWith(with_nul, buffer));
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string("Goodbye", 8));
}

TEST(LinkPacketRead, FailsWhenThePeerClosesEarlyOrTheLengthIsOverTheLimit) {
  Bytes cut = Framed(Pattern(100));
  cut.resize(50);
  // Taken as a signed number this length would be -1 and pass below the limit.
  Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  const struct {
    const char* label;
    Bytes stream;
    uint32_t limit;
    const char* logged;  // in the error line, or nullptr for none
  } cases[] = {
      {"closed before any byte", {}, 1000, "|WinsockFile::Read READ ERROR "},
      {"closed inside the length", {5, 0}, 1000, "|WinsockFile::Read READ ERROR "},
      {"closed inside the payload", cut, 1000, nullptr},
      {"0xFFFFFFFF", huge, 1000, "READ ERROR length 4294967295 above the limit of 1000"},
      {"one over the limit", Framed(Pattern(1001)), 1000,
       "READ ERROR length 1001 above the limit of 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture log;
    ScriptedReceiver receiver{c.stream, {}};
    Bytes buffer;
    // The capacity may end at 1000 at most, so room made for the packet of 1001 bytes would
    // already fail the check.
    buffer.reserve(16);
    EXPECT_FALSE(ReadWith(receiver, buffer, c.limit));
    // Nothing is allocated for a length over the limit.
    EXPECT_LE(buffer.capacity(), std::max<std::size_t>(16, c.limit));
    const std::vector<std::string> lines = log.Messages();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
  }
  // The limit itself is still allowed.
  ScriptedReceiver at_limit{Framed(Pattern(1000)), {}};
  Bytes buffer;
  EXPECT_TRUE(ReadWith(at_limit, buffer, 1000));
}

// A packet announcing 200 MiB and then sending a few bytes made the reader allocate all 200 MiB
// at once. Now the buffer grows only with the bytes that arrive.
TEST(LinkPacketRead, TheBufferGrowsWithTheBytesThatArriveNotWithTheAnnouncedLength) {
  // Must stay below the 256 MiB limit given to ReadWith, or the packet would be refused for its
  // length and the growth never tried. Being constexpr also lets its bytes stand in the braces
  // below without a narrowing error.
  constexpr uint32_t kAnnounced = 200u << 20;
  const struct {
    const char* label;
    std::size_t sent;  // payload bytes before the peer closes
  } cases[] = {{"nothing after the length", 0}, {"ten bytes", 10}, {"300 KiB", 300 * 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes stream = {kAnnounced & 0xFF, kAnnounced >> 8 & 0xFF, kAnnounced >> 16 & 0xFF,
                    kAnnounced >> 24};
    const std::string payload = Pattern(c.sent);
    stream.insert(stream.end(), payload.begin(), payload.end());
    ScriptedReceiver receiver{stream, {}};
    Bytes buffer;
    EXPECT_FALSE(ReadWith(receiver, buffer, 256u << 20));
    // For 300 KiB sent the bound is the larger of 614400 and the starting size; for 0 and 10 bytes
    // the starting size is meant to cover it.
    EXPECT_LE(buffer.capacity(), std::max<std::size_t>(2 * c.sent, WinsockFile::kGrowthStartBytes))
        << "at most twice what arrived";
  }
  // A whole packet of 5 MiB still arrives exactly.
  const std::string large = Pattern(5u << 20);
  ScriptedReceiver whole{Framed(large), {}};
  Bytes buffer;
  ASSERT_TRUE(ReadWith(whole, buffer, 256u << 20));
  // EXPECT_EQ would print both 5 MiB texts on a mismatch.
  EXPECT_TRUE(std::string(buffer.begin(), buffer.end()) == large);
}

TEST(LinkPacketText, TextsOverTheLimitAreRefusedNotSentEmpty) {
  std::vector<uint8_t> bytes = {1, 2, 3};
  const std::string at_limit(kMaxSentTextBytes, 'a');
  ASSERT_TRUE(StringToBytes(at_limit, bytes));
  EXPECT_EQ(bytes.size(), kMaxSentTextBytes);

  LogCapture log;
  EXPECT_FALSE(StringToBytes(at_limit + "b", bytes));
  EXPECT_TRUE(bytes.empty());
  // The vector held 128 MiB from the call before; clear() alone would empty it but keep that
  // memory.
  EXPECT_EQ(bytes.capacity(), 0u);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_NE(log.Messages()[0].find("Text of 134217729 bytes is over the limit of 134217728"),
            std::string::npos);
}

TEST(LinkPacketText, TextsTravelOverLoopbackWithAndWithoutTheirZero) {
  LoopbackPair pair;
  std::vector<uint8_t> scratch;
  ASSERT_TRUE(SendPacketText(pair.client, "Fall in: 127.0.0.1", scratch));
  ASSERT_TRUE(SendPacketTextWithNul(pair.client, "Goodbye"));
  // The scratch buffer has served an 18-byte text by now, and none of it may follow the zero
  // length.
  ASSERT_TRUE(SendPacketText(pair.client, "", scratch));

  Bytes raw(4 + 18 + 4 + 8 + 4);
  std::size_t got = 0;
  // TCP keeps no packet borders, so one receive may bring any part of the 38 bytes.
  while (got < raw.size()) {
    const long n = platform::ReceiveSome(pair.server, raw.data() + got, raw.size() - got);
    // Without this stop a closed connection, which gives 0, would keep the loop running for ever.
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  Bytes expected = Framed("Fall in: 127.0.0.1");
  const Bytes goodbye = Framed(std::string("Goodbye", 8));
  expected.insert(expected.end(), goodbye.begin(), goodbye.end());
  expected.insert(expected.end(), {0, 0, 0, 0});
  EXPECT_EQ(raw, expected);

  // And back: the reader takes all bytes, the zero included.
  ASSERT_TRUE(SendPacketTextWithNul(pair.server, "Goodbye"));
  Bytes buffer;
  ASSERT_TRUE(WinsockFile::Read(pair.client, buffer, 1000));
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string("Goodbye", 8));
}

}  // namespace link_packet_test
