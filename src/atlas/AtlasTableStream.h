// atlas/AtlasTableStream.h
// Reads one scrambled atlas table field by field: the 10-byte header is skipped after the
// descrambler is reset, then each field is descrambled right after it is read (the layer pairs
// are stored plain). Every count and length is checked against the bytes left; a negative or
// over-long one refuses the whole table with a log line naming the file and the record, and the
// caller keeps nothing of it. Main thread only, like the descrambler.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class AtlasTableStream {
 public:
  // Resets the descrambler and skips the header. source names the file in log lines.
  AtlasTableStream(std::istream& in, std::string source);

  bool ReadInt32(int32_t& value, bool scrambled = true);
  bool ReadByte(uint8_t& value);
  bool ReadBlock(std::vector<uint8_t>& bytes, uint32_t count);
  // A record count: refused when negative or when count records of at least record_bytes each
  // cannot fit in the bytes left.
  bool ReadCount(int32_t& count, uint64_t record_bytes, const std::string& record);
  // A string record: uint32 stored byte count, uint32 text length (at most the byte count), the
  // bytes, all descrambled. Refused when a field does not fit in what is left.
  bool ReadString(std::string& text, const std::string& record);

  // True once no byte is left (a clean end between records).
  bool AtEnd();
  bool Refused() const { return refused_; }
  // Logs "<source>: <record>: <message>" and refuses the table.
  bool Refuse(const std::string& record, const std::string& message);
  uint64_t Left();

 private:
  bool ReadRaw(void* target, uint32_t count, bool scrambled);

  std::istream& in_;
  std::string source_;
  uint64_t end_ = 0;
  bool refused_ = false;
};

// The path of an atlas table: base folder + "/Viewer/Zodu/" + name.
std::string AtlasDataPath(const std::string& name);
