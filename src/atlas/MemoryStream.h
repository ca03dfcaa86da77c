// atlas/MemoryStream.h
// A read-only stream buffer over a byte block the caller owns and keeps alive: no refill, no
// seeking, no writing. The element file's deciphered and inflated bytes are read through it.
#pragma once

#include <cstdint>
#include <streambuf>
#include <vector>

class MemoryStream : public std::streambuf {
 public:
  explicit MemoryStream(const std::vector<uint8_t>& bytes) {
    char* begin = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data()));
    setg(begin, begin, begin + bytes.size());
  }
};
