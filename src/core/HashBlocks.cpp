/*
 * Cuts a stream of pieces of any length into 64-byte blocks, feeds them to the compression
 * function in order and pads the end. Between calls buffered_ stays below 64.
 */
#include "core/HashBlocks.h"

#include <cstring>

// With 10 bytes waiting, adding 200 takes 54 to fill the block, compresses two more in place and
// keeps 18.
void HashBlocks::Add(const void* bytes, std::size_t count) {
  const auto* input = static_cast<const uint8_t*>(bytes);
  total_ += count;
  if (buffered_ > 0) {
    const std::size_t take = count < kBlockSize - buffered_ ? count : kBlockSize - buffered_;
    if (take > 0) std::memcpy(block_ + buffered_, input, take);
    buffered_ += take;
    input += take;
    count -= take;
    // Without this return, the end of the method would set buffered_ to 0 and lose the waiting
    // bytes.
    if (buffered_ < kBlockSize) return;
    compress_(state_, block_);
    buffered_ = 0;
  }
  // Whole blocks of the input are compressed where they are.
  for (; count >= kBlockSize; input += kBlockSize, count -= kBlockSize) compress_(state_, input);
  if (count > 0) std::memcpy(block_, input, count);
  buffered_ = count;
}

void HashBlocks::Finish() {
  const uint64_t bits = total_ * 8;
  constexpr std::size_t kLengthAt = kBlockSize - 8;
  // 55 waiting bytes become 56 and the length still fits; 56 become 57 and need a second block.
  block_[buffered_++] = 0x80;
  // No room for the length behind the 0x80: it goes into one more block.
  if (buffered_ > kLengthAt) {
    std::memset(block_ + buffered_, 0, kBlockSize - buffered_);
    compress_(state_, block_);
    buffered_ = 0;
  }
  std::memset(block_ + buffered_, 0, kLengthAt - buffered_);
  WriteBigEndian32(static_cast<uint32_t>(bits >> 32), block_ + kLengthAt);
  WriteBigEndian32(static_cast<uint32_t>(bits), block_ + kLengthAt + 4);
  compress_(state_, block_);
  Clear();
}

void HashBlocks::Clear() {
  std::memset(block_, 0, sizeof block_);
  buffered_ = 0;
  total_ = 0;
}
