// network/SizedFileReader.h
// Reads the first size bytes of a file piece by piece, as a file exchange sends or compares
// them. Bytes written beyond that size meanwhile are not read; a file that has shrunk below it
// ends the reading with a log line, never with padding. Owns the open file; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class SizedFileReader {
 public:
  SizedFileReader(const std::string& path, int64_t size);
  ~SizedFileReader();
  SizedFileReader(const SizedFileReader&) = delete;
  SizedFileReader& operator=(const SizedFileReader&) = delete;

  // False when the file could not be opened.
  bool IsOpen() const { return stream_ != nullptr; }
  // The next length bytes into data; false when the file ends before them or its size would be
  // passed.
  bool Read(uint8_t* data, std::size_t length);
  // The fold (network/Fold64.h) of all size bytes, read from the start; the reader is at the
  // start again afterwards. "" when the file no longer holds them.
  std::string Fold();

 private:
  std::string path_;
  int64_t size_;
  int64_t position_ = 0;
  std::FILE* stream_;
};
