// core/CompressedBuffer.h
// A block of bytes packed with zlib (level 9 unless asked otherwise) for storage, and the stream form it is kept in:
// int32 compressed length, int32 uncompressed length (little-endian), then the zlib stream.
// The volume cache and the atlas element files use it. Failures give an empty record plus a log
// line; nothing throws. No shared state: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

struct CompressedBuffer {
  // After Compress: the compressed bytes. After Read: the unpacked bytes.
  std::vector<uint8_t> data;
  int32_t compressed_length = -1;  // -1 while nothing is compressed
  int32_t uncompressed_length = 0;

  // The compressed form of count bytes: the bytes zlib's compress2 gives at level 9. Output
  // space is zlib's bound for the input, so data that does not shrink is stored too. 0 bytes (or
  // more than fit the int32 fields) give the empty record: no data, compressed length -1.
  // Packing::kParallel packs a buffer above 4 MiB in pieces on several threads at zlib's fastest
  // level, for large buffers written while a user waits (the volume cache); smaller ones are packed
  // as kSmallest. Either is an ordinary zlib stream that Read unpacks alike.
  enum class Packing { kSmallest, kParallel };
  static CompressedBuffer Compress(const void* source, std::size_t count, Packing packing = Packing::kSmallest);
  // Writes the stream form; false, writing nothing, when the stream has already failed.
  [[nodiscard]] bool Write(std::ostream& out) const;
  // Reads one stream form and unpacks it. Both length fields are checked against what the
  // stream really holds and against the largest ratio deflate can reach, so damaged input never
  // causes a large allocation. Any failure gives the empty record; every failure except the
  // marks of an empty record (a length field of 0, compressed length -1) writes a log line.
  static CompressedBuffer Read(std::istream& in);
};

// One-shot zlib calls over whole buffers. destination_length: space in, bytes produced out.
// Missing buffers or zero lengths give false without a log line; zlib's failures are logged.
[[nodiscard]] bool DeflateBuffer(const uint8_t* source, uint32_t source_length, uint8_t* destination,
                                 uint32_t& destination_length);
[[nodiscard]] bool InflateBuffer(const uint8_t* source, uint32_t source_length, uint8_t* destination,
                                 uint32_t& destination_length);

// Writes one log line naming a zlib result code in words.
void LogZlibError(int code);
