// core/File.h
// An in-memory byte buffer for the program's own binary files: load a whole file and read it
// piece by piece from a position that moves forward, or build it up and save it in one write.
// Every transfer returns a BufferResult; most failures also write a log line. A File is a plain
// local of the function that uses it: one owner, one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringHelpers.h"  // kMaxLengthPrefixedBlock, the limit of a string record

// Result codes of the transfers; the names are also the texts written to the log.
enum class BufferResult : int32_t {
  Success = 0,
  OutOfMemory = 1,     // the buffer could not grow to the needed size
  EndOfBuffer = 2,     // fewer bytes are left after the position than were asked for
  NoData = 3,          // the buffer (or the file to load) is empty
  CopyFailed = 4,      // a string block above the limit, or a save that could not write every byte
  FileOpenFailed = 5,  // the file could not be opened
};

// "BufferOutOfMemory", "BufferEndOfBuffer", ...; "" for Success.
const char* BufferResultName(BufferResult result);

class File {
 public:
  File() = default;
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Empties the buffer and sets the position to 0; the capacity stays.
  virtual void Clear();

  // Copies n bytes from the position into the destination and moves the position past them.
  BufferResult Get(uint32_t n, void* destination);
  // Writes n bytes at the position (overwriting, and growing the buffer past its end) and moves
  // the position past them.
  BufferResult Put(const void* source, uint32_t n);
  // Reads one string record: uint32 block size, uint32 text length, the block (little-endian).
  // The text is the block's first text-length bytes (cut to the block). A block above
  // kMaxLengthPrefixedBlock gives CopyFailed with the position after the two fields; a record
  // cut short gives EndOfBuffer with the position and the text as they were.
  BufferResult GetString(std::string& text);

  // Replaces the buffer with the whole file; position 0. A failed load leaves the File empty.
  BufferResult Load(const std::string& path);
  // Writes the whole buffer (whatever the position) in place of the file, through the one writer
  // of kept files: the file is the old one or the whole new one. FileOpenFailed when its folder
  // is missing; CopyFailed (logged with the path and the reason) when anything else fails. The
  // reason, in the system's words, goes to `problem` when given.
  BufferResult Save(const std::string& path, std::string* problem = nullptr) const;

  // Back to position 0, to read a buffer that was built with Put (an inflated outline file).
  void Rewind() { position_ = 0; }

  // Descrambles the bytes from the position to the end with the data-file keystream
  // (see Encryptor.h); the position does not move. Main thread only, like the keystream.
  void DecryptRemaining();

  uint32_t Position() const { return position_; }
  uint32_t Size() const { return static_cast<uint32_t>(buffer_.size()); }
  const uint8_t* Data() const { return buffer_.data(); }

 private:
  std::vector<uint8_t> buffer_;
  uint32_t position_ = 0;  // never beyond the buffer's size
};
