/*
 * Turns a seekable stream into a sequence of length-checked, descrambled fields. The constructor
 * measures where the stream ends, and the typed reads go through ReadRaw, which compares the bytes
 * left with what is asked before it touches the stream. A failed read has two meanings, kept apart
 * by refused_: damage, which Refuse records for good, or a cut, which StopAt reports after the
 * parse loop has stopped.
 */
#include "atlas/AtlasTableStream.h"

#include <algorithm>

#include "core/Encryptor.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

AtlasTableStream::AtlasTableStream(std::istream& in, std::string source)
    : in_(in), source_(std::move(source)) {
  const std::istream::pos_type start = in_.tellg();
  in_.seekg(0, std::ios::end);
  const std::istream::pos_type end = in_.tellg();
  in_.seekg(start);
  // An absolute position, so it stays right after the header is skipped. A stream that cannot tell
  // its position gets 0, which makes Left return 0 and the table read as empty.
  end_ = (start >= 0 && end >= start) ? static_cast<uint64_t>(end) : 0;
  Encryptor::BeginStream(in_);
}

uint64_t AtlasTableStream::Left() {
  if (!in_.good()) return 0;
  const std::istream::pos_type position = in_.tellg();
  if (position < 0 || static_cast<uint64_t>(position) >= end_) return 0;
  return end_ - static_cast<uint64_t>(position);
}

bool AtlasTableStream::AtEnd() { return Left() == 0; }

bool AtlasTableStream::ReadRaw(void* target, uint32_t count, bool scrambled) {
  // Checked before reading, so a field that does not fit consumes nothing and leaves the
  // descrambler where it was.
  if (refused_ || Left() < count) return false;
  in_.read(static_cast<char*>(target), count);
  if (!in_) return false;
  if (scrambled) Encryptor::Decrypt(target, static_cast<int32_t>(count));
  return true;
}

bool AtlasTableStream::ReadInt32(int32_t& value, bool scrambled) {
  // Read into a local first, so the caller's value is unchanged when the read fails.
  int32_t read = 0;
  if (!ReadRaw(&read, 4, scrambled)) return false;
  value = read;
  return true;
}

bool AtlasTableStream::ReadByte(uint8_t& value) { return ReadRaw(&value, 1, true); }

bool AtlasTableStream::ReadBlock(std::vector<uint8_t>& bytes, uint32_t count) {
  std::vector<uint8_t> read(count);
  if (count > 0 && !ReadRaw(read.data(), count, true)) return false;
  bytes.swap(read);
  return true;
}

bool AtlasTableStream::Refuse(const std::string& record, const std::string& message) {
  Log(source_ + ": " + record + ": " + message);
  refused_ = true;
  return false;
}

bool AtlasTableStream::StopAt(const std::string& record, std::size_t kept) {
  if (refused_) return false;
  if (!cut_logged_)
    Log(source_ + ": " + record + ": the file is cut short there; the " +
        Int64ToString(static_cast<int64_t>(kept)) + " whole records before it are kept");
  cut_logged_ = true;
  return true;
}

bool AtlasTableStream::ReadCount(int32_t& count, const std::string& record) {
  int32_t read = 0;
  if (!ReadInt32(read)) return false;
  if (read < 0) return Refuse(record, "count " + IntToString(read) + " is negative");
  count = read;
  return true;
}

std::size_t AtlasTableStream::RoomFor(int32_t count, uint64_t record_bytes) {
  // With 100 bytes left and records of 12, a count of 50 gives 8 and a count of 3 gives 3; a
  // negative count gives 0. A record size of 0 counts as 1 instead of dividing by zero.
  const uint64_t room = record_bytes > 0 ? Left() / record_bytes : Left();
  return static_cast<std::size_t>(std::min<uint64_t>(room, count > 0 ? static_cast<uint64_t>(count) : 0));
}

bool AtlasTableStream::ReadString(std::string& text, const std::string& record) {
  uint32_t stored = 0, length = 0;
  if (!ReadRaw(&stored, 4, true) || !ReadRaw(&length, 4, true)) return false;
  if (stored > kMaxLengthPrefixedBlock)
    return Refuse(record, "string of " + UIntToString(stored) + " bytes, above the bound of " +
                              UIntToString(kMaxLengthPrefixedBlock));
  if (length > stored)
    return Refuse(record, "text length " + UIntToString(length) + " above its " +
                              UIntToString(stored) + " stored bytes");
  // Tested before the block is allocated, and not refused, so StopAt treats it as a cut.
  if (stored > Left()) return false;  // cut inside the string
  std::string block(stored, '\0');
  if (stored > 0 && !ReadRaw(block.data(), stored, true)) return false;
  // The read has passed all stored bytes, so the next field lines up even when the text is
  // shorter: 8 stored with length 5 keeps 5 and moves on by 8.
  block.resize(length);
  text.swap(block);
  return true;
}

std::string AtlasDataPath(const std::string& name) { return BaseFolder() + "/Viewer/Zodu/" + name; }
