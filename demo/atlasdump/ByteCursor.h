// atlasdump/ByteCursor.h
// A little-endian reader over a decoded file that refuses to run past the end. Every problem is
// thrown as Broken with the file, the record being read and the field: "Viewer/Zodu/B5.zip.tiny:
// outline record 3 (UID 5000002), point count: -3 is negative". Plain value type; one thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace atlasdump {

using Bytes = std::vector<uint8_t>;

// A file the program's loader would refuse or could not use; the text says where and why.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The loader's bound on a length-prefixed block (a name, a table string).
constexpr uint32_t kLargestBlock = 1048576;

class ByteCursor {
 public:
  ByteCursor(Bytes bytes, std::string file);

  // The record that later messages name ("outline record 3 (UID 5000002)"); empty for none.
  void Record(std::string record) { record_ = std::move(record); }
  // "FILE: RECORD, FIELD: problem", for problems found by the caller.
  std::string Where(const std::string& field) const;
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

  uint8_t U8(const char* field);
  uint32_t U32(const char* field);
  int32_t I32(const char* field);
  float F32(const char* field);
  std::string Raw(uint32_t n, const char* field);
  // uint32 stored byte count (at most kLargestBlock), uint32 text length (at most the stored
  // count), the stored bytes; returns the text.
  std::string Text(const char* field);
  // A record count: not negative, and each record at least `smallest` bytes must fit.
  int32_t Count(const char* field, uint64_t smallest);
  void Skip(uint64_t n, const char* field);
  void Need(uint64_t n, const char* field) const;

  uint64_t Left() const { return bytes_.size() - at_; }
  bool Done() const { return at_ == bytes_.size(); }

 private:
  Bytes bytes_;
  std::string file_, record_;
  std::size_t at_ = 0;
};

}  // namespace atlasdump
