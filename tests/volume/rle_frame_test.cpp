// One RLE frame decoded strictly: exactly a plane from exactly each segment's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "volume/RleFrame.h"

namespace {
// A frame of these segments after its 64-byte header, each segment right after the one before.
std::vector<uint8_t> Frame(const std::vector<std::vector<uint8_t>>& segments,
                           uint32_t first_offset = 64) {
  std::vector<uint8_t> frame(64, 0);
  frame[0] = static_cast<uint8_t>(segments.size());
  uint32_t offset = first_offset;
  frame.resize(first_offset, 0);
  for (size_t s = 0; s < segments.size(); ++s) {
    for (int b = 0; b < 4; ++b) frame[4 * (s + 1) + b] = static_cast<uint8_t>(offset >> (8 * b));
    frame.insert(frame.end(), segments[s].begin(), segments[s].end());
    offset += static_cast<uint32_t>(segments[s].size());
  }
  return frame;
}

// The frame's bytes decoded, or empty when it is refused.
std::vector<uint8_t> Decoded(const std::vector<uint8_t>& frame, const RleImageShape& shape) {
  std::vector<uint8_t> out(shape.plane * shape.samples * shape.bytes_per_sample, 0xEE);
  return DecodeRleFrame(frame.data(), frame.size(), shape, out.data()) ? out
                                                                       : std::vector<uint8_t>{};
}
}  // namespace

TEST(RleFrame, ASegmentGivesExactlyAPlaneFromExactlyItsBytes) {
  const RleImageShape bytes{4, 1, 1, false};
  struct Case {
    const char* what;
    std::vector<uint8_t> segment;
    std::vector<uint8_t> expected;  // empty: refused
  };
  const Case cases[] = {
      {"a literal run", {3, 1, 2, 3, 4}, {1, 2, 3, 4}},
      {"a literal run and a pad byte", {3, 1, 2, 3, 4, 0}, {1, 2, 3, 4}},
      {"a repeat run", {0xFD, 7}, {7, 7, 7, 7}},
      {"control bytes of 128 give nothing", {0x80, 1, 9, 9, 0x80, 0xFF, 7}, {9, 9, 7, 7}},
      {"two bytes left over", {3, 1, 2, 3, 4, 0, 0}, {}},
      {"a repeat past the plane", {0xFC, 7}, {}},
      {"a literal past the plane", {4, 1, 2, 3, 4, 5}, {}},
      {"a literal cut by the segment's end", {4, 1, 2, 3, 4}, {}},
      {"a segment short of the plane", {2, 1, 2, 3}, {}},
      {"a repeat without its byte", {2, 1, 2, 3, 0xFF}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(Frame({c.segment}), bytes), c.expected) << c.what;
  EXPECT_EQ(Decoded(Frame({{0xFD, 7}, {0xFD, 7}}), bytes), std::vector<uint8_t>{})
      << "more segments than sample bytes";
}

// Two kinds of sound frames that both reference decoders read were refused: unused bytes between
// the header and the first segment, and control bytes of 128 after a segment's complete plane.
// Now they decode; every other byte left over, and a segment that starts inside the header, is
// still refused.
TEST(RleFrame, UnusedBytesAfterTheHeaderAndNoOpsAfterAPlaneAreReadOver) {
  const RleImageShape words{4, 2, 1, false};
  const std::vector<uint8_t> high = {0xFD, 1}, low = {3, 1, 2, 3, 4};
  const std::vector<uint8_t> plain = {1, 1, 2, 1, 3, 1, 4, 1};
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> segments;
    uint32_t first_offset;
    std::vector<uint8_t> expected;  // empty: refused
  };
  const Case cases[] = {
      {"two unused bytes after the header", {high, low}, 66, plain},
      {"a hundred unused bytes after the header", {high, low}, 164, plain},
      {"no-ops after the first segment's plane", {{0xFD, 1, 0x80, 0x80, 0x80}, low}, 64, plain},
      {"no-ops after the last segment's plane", {high, {3, 1, 2, 3, 4, 0x80, 0x80}}, 64, plain},
      {"no-ops, then a pad byte", {high, {3, 1, 2, 3, 4, 0x80, 0x80, 0}}, 64, plain},
      {"unused bytes and no-ops together", {{0xFD, 1, 0x80}, {3, 1, 2, 3, 4, 0x80}}, 80, plain},
      {"a pad byte, then a no-op", {high, {3, 1, 2, 3, 4, 0, 0x80}}, 64, {}},
      {"no-ops, then two other bytes", {high, {3, 1, 2, 3, 4, 0x80, 5, 6}}, 64, {}},
      {"no-ops, then a run past the plane", {{0xFD, 1, 0x80, 0xFF, 9}, low}, 64, {}},
      {"a first segment inside the header", {high, low}, 60, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decoded(Frame(c.segments, c.first_offset), words), c.expected) << c.what;
  std::vector<uint8_t> past_the_end = Frame({high, low});
  past_the_end[4] = static_cast<uint8_t>(past_the_end.size() + 2);
  EXPECT_EQ(Decoded(past_the_end, words), std::vector<uint8_t>{}) << "a first segment past the frame's end";
}

TEST(RleFrame, SegmentsGoMostSignificantByteFirstAndBySampleOrPlane) {
  // 16-bit: the high bytes' segment, then the low bytes'; the samples little-endian.
  EXPECT_EQ(Decoded(Frame({{1, 0x12, 0x34}, {1, 0x56, 0x78}}), {2, 2, 1, false}),
            (std::vector<uint8_t>{0x56, 0x12, 0x78, 0x34}));
  // Three 8-bit samples a pixel, interleaved or each in its plane.
  const std::vector<std::vector<uint8_t>> rgb = {{1, 1, 2}, {1, 3, 4}, {1, 5, 6}};
  EXPECT_EQ(Decoded(Frame(rgb), {2, 1, 3, false}), (std::vector<uint8_t>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(Decoded(Frame(rgb), {2, 1, 3, true}), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}
