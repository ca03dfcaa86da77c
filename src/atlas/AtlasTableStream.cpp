#include "atlas/AtlasTableStream.h"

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
  if (refused_ || Left() < count) return false;
  in_.read(static_cast<char*>(target), count);
  if (!in_) return false;
  if (scrambled) Encryptor::Decrypt(target, static_cast<int32_t>(count));
  return true;
}

bool AtlasTableStream::ReadInt32(int32_t& value, bool scrambled) {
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

bool AtlasTableStream::ReadCount(int32_t& count, uint64_t record_bytes, const std::string& record) {
  int32_t read = 0;
  if (!ReadInt32(read)) return refused_ ? false : Refuse(record, "count missing");
  if (read < 0) return Refuse(record, "count " + IntToString(read) + " is negative");
  if (static_cast<uint64_t>(read) * record_bytes > Left())
    return Refuse(record, "count " + IntToString(read) + " needs " +
                              Int64ToString(static_cast<int64_t>(read * record_bytes)) +
                              " bytes, " + Int64ToString(static_cast<int64_t>(Left())) + " left");
  count = read;
  return true;
}

bool AtlasTableStream::ReadString(std::string& text, const std::string& record) {
  uint32_t stored = 0, length = 0;
  if (!ReadRaw(&stored, 4, true) || !ReadRaw(&length, 4, true))
    return Refuse(record, "string cut short");
  if (stored > kMaxLengthPrefixedBlock || stored > Left())
    return Refuse(record, "string of " + UIntToString(stored) + " bytes, " +
                              Int64ToString(static_cast<int64_t>(Left())) + " left");
  if (length > stored)
    return Refuse(record, "text length " + UIntToString(length) + " above its " +
                              UIntToString(stored) + " stored bytes");
  std::string block(stored, '\0');
  if (stored > 0 && !ReadRaw(block.data(), stored, true)) return Refuse(record, "string cut short");
  block.resize(length);
  text.swap(block);
  return true;
}

std::string AtlasDataPath(const std::string& name) { return BaseFolder() + "/Viewer/Zodu/" + name; }
