// core/HashBlocks.h
// The 64-byte message blocks of SHA-1 and SHA-256 (SHA1.h, SHA2.h): collects the input into whole
// blocks for the digest's compression function, counts the bytes, and ends the message with the
// padding both digests share (0x80, zeros, the length in bits as a big-endian 64-bit number).
// Part of its digest object, whose state it updates through the function given; one thread at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>

class HashBlocks {
 public:
  static constexpr std::size_t kBlockSize = 64;
  // Mixes one whole block into the digest's working state.
  using CompressFunction = void (*)(uint32_t* state, const uint8_t* block);

  // `state` belongs to the digest that owns these blocks and must outlive them.
  HashBlocks(CompressFunction compress, uint32_t* state) : compress_(compress), state_(state) {}
  HashBlocks(const HashBlocks&) = delete;
  HashBlocks& operator=(const HashBlocks&) = delete;

  // Compresses every block the bytes complete and keeps the rest for later.
  void Add(const void* bytes, std::size_t count);
  // Pads and compresses the last block or two, then clears.
  void Finish();
  // Nothing counted, no byte of the message kept.
  void Clear();

 private:
  CompressFunction compress_;
  uint32_t* state_;
  uint8_t block_[kBlockSize] = {};
  std::size_t buffered_ = 0;  // bytes waiting in block_
  uint64_t total_ = 0;        // bytes added since the last Clear
};

inline uint32_t ReadBigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

inline void WriteBigEndian32(uint32_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}
