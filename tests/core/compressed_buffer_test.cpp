/*
 * Checks the packed record and its stream form: two 4-byte little-endian lengths, compressed then
 * uncompressed, followed by the zlib bytes. Compress fills a record with packed bytes, Write
 * stores it, and Read unpacks while reading, so data holds plain bytes afterwards. Input that
 * cannot be used gives the empty record, and the log tells a damaged stream from one that simply
 * holds nothing. The helpers also build stream forms by hand, so that lengths and bytes can
 * disagree.
 */
#include "core/CompressedBuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>

#include "log_capture.h"
#include "random_bytes.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;

namespace {

std::string StreamForm(const CompressedBuffer& record) {
  std::ostringstream out;
  EXPECT_TRUE(record.Write(out));
  return out.str();
}

// Builds the form without Write, so the lengths may be false. The lowest byte goes first: 1000 is
// 0x3E8 and becomes E8 03 00 00.
std::string StreamForm(int32_t compressed, int32_t uncompressed, const std::string& bytes) {
  std::string form;
  for (int32_t value : {compressed, uncompressed})
    for (int i = 0; i < 4; ++i) form.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i)));
  return form + bytes;
}

CompressedBuffer ReadForm(const std::string& form) {
  std::istringstream in(form);
  return CompressedBuffer::Read(in);
}

// The empty record is marked by a compressed length of -1, not 0, together with no data and an
// uncompressed length of 0.
void ExpectEmpty(const CompressedBuffer& record) {
  EXPECT_THAT(record.data, IsEmpty());
  EXPECT_EQ(record.compressed_length, -1);
  EXPECT_EQ(record.uncompressed_length, 0);
}
}  // namespace

TEST(CompressedBuffer, RoundTrips) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
  const Case cases[] = {
      {"1000 zeros", std::vector<uint8_t>(1000, 0)},
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"one byte", {42}},
      {"random bytes, which do not shrink", RandomBytes(1000, 7)},
      {"random megabyte", RandomBytes(1 << 20, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CompressedBuffer packed = CompressedBuffer::Compress(c.bytes.data(), c.bytes.size());
    ASSERT_GT(packed.compressed_length, 0);
    EXPECT_EQ(packed.data.size(), static_cast<std::size_t>(packed.compressed_length));
    EXPECT_EQ(packed.uncompressed_length, static_cast<int32_t>(c.bytes.size()));
    const std::string form = StreamForm(packed);
    // The 8 are the two length fields; nothing else is added to the packed bytes.
    EXPECT_EQ(form.size(), 8 + packed.data.size());
    const CompressedBuffer unpacked = ReadForm(form);
    EXPECT_TRUE(unpacked.data == c.bytes);
    EXPECT_EQ(unpacked.uncompressed_length, static_cast<int32_t>(c.bytes.size()));
  }
  const std::vector<uint8_t> zeros(1000, 0);
  // Guards against merely storing the input, which the round trips alone would accept.
  EXPECT_LT(CompressedBuffer::Compress(zeros.data(), zeros.size()).compressed_length, 100);
}

// Compress fits deflate's state to the input; the stored bytes stay those of zlib's compress2 at
// level 9, which the cache and element files have always held: around each window size the
// fitting picks, for data that shrinks and data that does not.
TEST(CompressedBuffer, CompressGivesTheBytesOfCompress2AtLevelNine) {
  for (const std::size_t size : {1u, 249u, 250u, 251u, 762u, 763u, 4000u, 16122u, 16123u, 32506u, 32507u, 100000u})
    for (const bool shrinks : {true, false}) {
      std::vector<uint8_t> bytes = RandomBytes(size, static_cast<uint32_t>(size));
      // Reduces the bytes to six values in runs of 50 that share an offset: at i = 120 the offset
      // is 120 / 50 % 3 = 2, so the values are 2 to 5. Such data shrinks well, unlike the plain
      // random bytes.
      if (shrinks)
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] % 4 + (i / 50) % 3);
      // compressBound is zlib's upper limit for the packed size, so compress2 cannot run out of
      // room. length goes in as the capacity and comes back as the size used.
      std::vector<uint8_t> expected(compressBound(size));
      uLongf length = expected.size();
      ASSERT_EQ(compress2(expected.data(), &length, bytes.data(), size, 9), Z_OK);
      expected.resize(length);
      EXPECT_EQ(CompressedBuffer::Compress(bytes.data(), size).data, expected) << size << (shrinks ? " shrinks" : "");
    }
}

// The parallel packing cuts the buffer into 4 MiB pieces: sizes around the cut, and a stream
// that plain zlib reads as one ordinary stream.
TEST(CompressedBuffer, ParallelPackingIsOneOrdinaryZlibStream) {
  std::vector<uint8_t> pattern = RandomBytes(1000, 9);
  // One byte, exactly one piece, one piece plus a single byte, and two full pieces with a 1 MiB
  // rest.
  for (std::size_t size : {std::size_t{1}, std::size_t{4} << 20, (std::size_t{4} << 20) + 1, std::size_t{9} << 20}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(size);
    // Every third byte changes once per 4096 positions and the others repeat the pattern: i = 4098
    // gives 4098 >> 12 = 1, i = 4096 gives pattern[96]. The data shrinks but still differs along
    // the buffer, so swapped pieces would show.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = i % 3 == 0 ? static_cast<uint8_t>(i >> 12) : pattern[i % 1000];
    const CompressedBuffer packed =
        CompressedBuffer::Compress(bytes.data(), bytes.size(), CompressedBuffer::Packing::kParallel);
    ASSERT_GT(packed.compressed_length, 0);
    EXPECT_EQ(packed.data.size(), static_cast<std::size_t>(packed.compressed_length));
    EXPECT_TRUE(ReadForm(StreamForm(packed)).data == bytes);
    std::vector<uint8_t> plain(size);
    uLongf plain_length = static_cast<uLongf>(size);
    // uncompress returns Z_OK only for a complete stream whose checksum fits the whole content, so
    // the joined pieces need one header, one end and one common checksum.
    ASSERT_EQ(uncompress(plain.data(), &plain_length, packed.data.data(), static_cast<uLong>(packed.data.size())), Z_OK);
    EXPECT_EQ(plain_length, size);
    EXPECT_TRUE(plain == bytes);
  }
}

TEST(CompressedBuffer, NothingToCompressGivesTheEmptyRecord) {
  LogCapture log;
  const uint8_t byte = 0;
  ExpectEmpty(CompressedBuffer::Compress(&byte, 0));
  // A null pointer counts as nothing to compress even with a length of 5.
  ExpectEmpty(CompressedBuffer::Compress(nullptr, 5));
  // Its stream form reads back as the empty record, quietly.
  ExpectEmpty(ReadForm(StreamForm(CompressedBuffer::Compress(&byte, 0))));
  EXPECT_THAT(log.Messages(), IsEmpty());
}

TEST(CompressedBuffer, WriteToAFailedStreamWritesNothing) {
  const std::vector<uint8_t> zeros(100, 0);
  std::ostringstream out;
  // The stream is already bad before Write, which has to report false and not claim success.
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(CompressedBuffer::Compress(zeros.data(), zeros.size()).Write(out));
  EXPECT_EQ(out.str(), "");
}

TEST(CompressedBuffer, DamagedStreamsGiveTheEmptyRecordAndZlibsWords) {
  const std::vector<uint8_t> bytes = RandomBytes(4000, 9);
  std::vector<uint8_t> text(4000);
  // Letters from a to s that repeat every 7 x 13 = 91 positions, so the stream holds real
  // compressed data: i = 20 gives 'a' + 6 + 7, an n.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>('a' + i % 7 + i % 13);
  const CompressedBuffer packed = CompressedBuffer::Compress(text.data(), text.size());
  const std::string packed_bytes(packed.data.begin(), packed.data.end());

  std::string damaged = packed_bytes;
  // The first two bytes, read as one number, have to be a multiple of 31. Flipping this bit moves
  // the number by 8192, which is not a multiple.
  damaged[0] ^= 0x20;  // the zlib header no longer checks
  std::string inner = packed_bytes;
  inner[inner.size() / 2] ^= 0xFF;
  struct Case {
    const char* what;
    std::string form;
    const char* line;
  };
  // The first two cases keep true lengths and damage the bytes. The third keeps the bytes but
  // leaves room for 3999 of the 4000, so zlib runs out of output space.
  const Case cases[] = {
      {"damaged header", StreamForm(packed.compressed_length, 4000, damaged), "invalid or incomplete deflate data "},
      {"damaged data", StreamForm(packed.compressed_length, 4000, inner), "invalid or incomplete deflate data "},
      {"uncompressed length too small", StreamForm(packed.compressed_length, 3999, packed_bytes), "zlib buffer error! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ExpectEmpty(ReadForm(c.form));
    EXPECT_THAT(log.Messages(), ElementsAre(c.line));
  }
  // A larger uncompressed length than needed unpacks what is there.
  EXPECT_THAT(ReadForm(StreamForm(packed.compressed_length, 5000, packed_bytes)).data, SizeIs(4000));
}

TEST(CompressedBuffer, LengthFieldsAreCheckedBeforeAnyAllocation) {
  const std::vector<uint8_t> zeros(1000, 0);
  const CompressedBuffer packed = CompressedBuffer::Compress(zeros.data(), zeros.size());
  const std::string bytes(packed.data.begin(), packed.data.end());
  const int32_t length = packed.compressed_length;
  struct Case {
    const char* what;
    std::string form;
    bool logged;
  };
  // A compressed length of -1 or 0, or an uncompressed length of 0, means an empty record and
  // stays quiet. Other negative lengths, huge ones and a stream that is too short are logged.
  // length + 1 asks for just one byte more than there is, and the last case has 3 of the 8 length
  // bytes; its explicit size keeps the zero bytes in the string.
  const Case cases[] = {
      {"compressed -1 (nothing compressed)", StreamForm(-1, 1000, ""), false},
      {"compressed 0", StreamForm(0, 1000, bytes), false},
      {"uncompressed 0", StreamForm(length, 0, bytes), false},
      {"compressed -5", StreamForm(-5, 1000, bytes), true},
      {"uncompressed -1", StreamForm(length, -1, bytes), true},
      {"compressed 0x7FFFFFFF", StreamForm(0x7FFFFFFF, 1000, bytes), true},
      {"compressed longer than the stream", StreamForm(length + 1, 1000, bytes), true},
      {"uncompressed 0x7FFFFFFF", StreamForm(length, 0x7FFFFFFF, bytes), true},
      {"both 0x7FFFFFFF", StreamForm(0x7FFFFFFF, 0x7FFFFFFF, bytes), true},
      {"stream ends in the length fields", std::string("\x10\x00\x00", 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ExpectEmpty(ReadForm(c.form));
    if (c.logged)
      EXPECT_THAT(log.Messages(), ElementsAre(MatchesRegex("\\* [0-9]+\\|CompressedBuffer::Read .*")));
    else
      EXPECT_THAT(log.Messages(), IsEmpty());
  }
  // The record itself is good, so the empty result comes from the stream's failed state alone.
  std::istringstream failed(StreamForm(packed));
  failed.setstate(std::ios::failbit);
  ExpectEmpty(CompressedBuffer::Read(failed));
}

TEST(CompressedBuffer, ConsecutiveRecordsInOneStream) {
  const std::vector<uint8_t> a(300, 1), b = RandomBytes(50, 3);
  std::ostringstream out;
  ASSERT_TRUE(CompressedBuffer::Compress(a.data(), a.size()).Write(out));
  ASSERT_TRUE(CompressedBuffer::Compress(b.data(), b.size()).Write(out));
  std::istringstream in(out.str());
  // Read has to take exactly its own 8 + compressed length bytes. One more or less and the next
  // record's lengths would be read from the wrong place.
  EXPECT_TRUE(CompressedBuffer::Read(in).data == a);
  EXPECT_TRUE(CompressedBuffer::Read(in).data == b);
}

TEST(ZlibWrappers, RefuseEmptyBuffersQuietlyAndLogZlibFailures) {
  LogCapture log;
  uint8_t source[4] = {1, 2, 3, 4};
  uint8_t destination[64];
  // length goes in as the room at the destination. The calls below are refused for a null source,
  // an empty source, a null destination and no room, all without a log line.
  uint32_t length = sizeof destination;
  EXPECT_FALSE(DeflateBuffer(nullptr, 4, destination, length));
  EXPECT_FALSE(DeflateBuffer(source, 0, destination, length));
  EXPECT_FALSE(InflateBuffer(source, 4, nullptr, length));
  length = 0;
  EXPECT_FALSE(InflateBuffer(source, 4, destination, length));
  EXPECT_THAT(log.Messages(), IsEmpty());

  length = 2;  // no room for the stream: deflate stops with progress made, zlib's "OK"
  EXPECT_FALSE(DeflateBuffer(source, 4, destination, length));
  // A failed call leaves length at the capacity it was given, so the return value has to be
  // checked before length is used as a size.
  EXPECT_EQ(length, 2u);
  EXPECT_THAT(log.Messages(), ElementsAre("Zlib error!"));
}

TEST(ZlibWrappers, ErrorWords) {
  // The negative numbers are zlib's error codes, each with its own words. 0 and 2 are not errors
  // in zlib's sense and share the general text, which is also what the short buffer above logs.
  const std::pair<int, const char*> words[] = {
      {-6, "zlib version mismatch! "}, {-5, "zlib buffer error! "}, {-4, "out of memory "},
      {-3, "invalid or incomplete deflate data "}, {-2, "invalid compression level "}, {-1, "error reading stdin "},
      {0, "Zlib error!"}, {2, "Zlib error!"},
  };
  for (const auto& [code, line] : words) {
    // A new capture for each code, so one line is expected each time and not a growing list.
    LogCapture log;
    LogZlibError(code);
    EXPECT_THAT(log.Messages(), ElementsAre(line)) << code;
  }
}
