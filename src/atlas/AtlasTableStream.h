// atlas/AtlasTableStream.h
// Reads one scrambled atlas table field by field: the 10-byte header is skipped after the
// descrambler is reset, then each field is descrambled right after it is read (the layer pairs
// are stored plain). A table cut short keeps the whole records read before the cut: the cut is
// logged once, naming the file and the record it fell in. A negative count, a string above the
// length-prefix bound or a text longer than its stored bytes is damage, not a cut: it refuses the
// whole table with a log line, and the caller keeps nothing. No count sizes anything before its
// records are read, so a damaged count never allocates beyond the file. Main thread only, like
// the descrambler.
#pragma once

#include <cstddef>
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
  // A record count: refused when negative. A count whose records of at least record_bytes each
  // cannot fit in the bytes left is taken as it is (the file may be cut; reading stops at the
  // cut); RoomFor bounds what a caller reserves for it.
  bool ReadCount(int32_t& count, const std::string& record);
  // How many records of record_bytes each the bytes left can hold, at most count.
  std::size_t RoomFor(int32_t count, uint64_t record_bytes);
  // A string record: uint32 stored byte count, uint32 text length (at most the byte count), the
  // bytes, all descrambled. False at a cut or on damage (then the table is refused).
  bool ReadString(std::string& text, const std::string& record);

  // True once no byte is left (a clean end between records).
  bool AtEnd();
  bool Refused() const { return refused_; }
  // Logs "<source>: <record>: <message>" and refuses the table.
  bool Refuse(const std::string& record, const std::string& message);
  // The end of a parse that stopped on a failed read inside `record`: false when the table was
  // refused; otherwise the file was cut there, which is logged once (with the number of whole
  // records kept), and true: the records before the cut stand.
  bool StopAt(const std::string& record, std::size_t kept);
  uint64_t Left();

 private:
  bool ReadRaw(void* target, uint32_t count, bool scrambled);

  std::istream& in_;
  std::string source_;
  uint64_t end_ = 0;
  bool refused_ = false;
  bool cut_logged_ = false;
};

// The path of an atlas table: base folder + "/Viewer/Zodu/" + name.
std::string AtlasDataPath(const std::string& name);
