/*
 * Decodes little-endian values from a byte buffer it owns, moving one position forward through it.
 * The reads check the bytes left through Need before they touch the buffer or move, so the
 * position never passes the end and Left cannot wrap. Failures meet in Fail, which adds the file
 * and the current record.
 */
#include "atlasdump/ByteCursor.h"

#include <cstring>

namespace atlasdump {

ByteCursor::ByteCursor(Bytes bytes, std::string file)
    : bytes_(std::move(bytes)), file_(std::move(file)) {}

std::string ByteCursor::Where(const std::string& field) const {
  return file_ + ": " + (record_.empty() ? "" : record_ + ", ") + field;
}

void ByteCursor::Fail(const std::string& field, const std::string& problem) const {
  throw Broken(Where(field) + ": " + problem);
}

void ByteCursor::Need(uint64_t n, const char* field) const {
  if (n > Left())
    Fail(field, "needs " + std::to_string(n) + " bytes, " + std::to_string(Left()) + " left");
}

uint8_t ByteCursor::U8(const char* field) {
  Need(1, field);
  return bytes_[at_++];
}

uint32_t ByteCursor::U32(const char* field) {
  Need(4, field);
  uint32_t v = 0;
  // The lowest byte comes first whatever the machine's own order: 01 02 00 00 gives 1 + 2 * 256 =
  // 513.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
  at_ += 4;
  return v;
}

int32_t ByteCursor::I32(const char* field) { return static_cast<int32_t>(U32(field)); }

float ByteCursor::F32(const char* field) {
  const uint32_t bits = U32(field);
  float v;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&v, &bits, 4);
  return v;
}

std::string ByteCursor::Raw(uint32_t n, const char* field) {
  Need(n, field);
  std::string bytes(reinterpret_cast<const char*>(&bytes_[at_]), n);
  at_ += n;
  return bytes;
}

std::string ByteCursor::Text(const char* field) {
  const uint32_t stored = U32(field), length = U32(field);
  if (stored > kLargestBlock)
    Fail(field, "stored byte count " + std::to_string(stored) +
                    " is above 1,048,576; the loader does not read such a block");
  if (length > stored)
    Fail(field, "text length " + std::to_string(length) + " above its " + std::to_string(stored) +
                    " stored bytes");
  Need(stored, field);
  std::string text(reinterpret_cast<const char*>(&bytes_[at_]), length);
  // Moves by the stored count, not the text length: with 16 stored and a length of 5, five
  // characters are returned and all 16 bytes passed.
  at_ += stored;
  return text;
}

int32_t ByteCursor::Count(const char* field, uint64_t smallest) {
  const int32_t n = I32(field);
  if (n < 0) Fail(field, std::to_string(n) + " is negative");
  // Multiplied in 64 bits, so a large count cannot wrap to a small need.
  const uint64_t needed = static_cast<uint64_t>(n) * smallest;
  if (needed > Left())
    Fail(field, std::to_string(n) + " needs at least " + std::to_string(needed) + " bytes, " +
                    std::to_string(Left()) + " left");
  return n;
}

void ByteCursor::Skip(uint64_t n, const char* field) {
  Need(n, field);
  at_ += n;
}

}  // namespace atlasdump
