#include "core/CompressedBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "core/Log.h"
#include "core/ParallelDeflate.h"
#include "core/StringHelpers.h"

namespace {
// Deflate cannot expand more than 1032 bytes out of one byte of its data (the zlib wrapper only
// lowers the ratio), so a larger uncompressed length belongs to no real record.
constexpr int64_t kMaxInflateRatio = 1032;
// zlib's fastest: on scan voxels several times faster than the default level 6 (far more on noisy
// scans), for a stream about a fifth larger.
constexpr int kParallelLevel = 1;
// Compressed bytes are read in pieces from the first size doubling up to the largest, so memory
// follows what the stream really holds.
constexpr std::size_t kFirstReadPiece = 1u << 12;
constexpr std::size_t kReadPiece = 1u << 20;

int32_t ReadInt32(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteInt32(std::ostream& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                         static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
  out.write(bytes, 4);
}

// Reads count bytes into the vector in pieces that start small and double, so that the room
// made (and cleared) follows the bytes that really arrive, not what a damaged length field claims.
bool ReadBytes(std::istream& in, uint32_t count, std::vector<uint8_t>& bytes) {
  std::size_t piece = kFirstReadPiece;
  while (bytes.size() < count) {
    const std::size_t have = bytes.size();
    const std::size_t wanted = std::min<std::size_t>(count - have, piece);
    bytes.resize(have + wanted);
    in.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(wanted));
    const std::size_t arrived = static_cast<std::size_t>(in.gcount());
    if (arrived != wanted) {
      bytes.resize(have + arrived);
      return false;
    }
    piece = std::min<std::size_t>(2 * piece, kReadPiece);
  }
  return true;
}

void LogReadFailure(const std::string& message) { LOG_FAILURE("CompressedBuffer::Read", message); }

enum class ZlibPass { Deflate, Inflate };

// One pass of zlib over whole buffers: deflate at level 9, or inflate.
bool RunZlib(ZlibPass pass, const uint8_t* source, uint32_t source_length, uint8_t* destination,
             uint32_t& destination_length) {
  if (source == nullptr || destination == nullptr || source_length == 0 || destination_length == 0) return false;
  const bool packing = pass == ZlibPass::Deflate;
  z_stream stream{};
  int result = packing ? deflateInit(&stream, Z_BEST_COMPRESSION) : inflateInit(&stream);
  if (result != Z_OK) {
    LogZlibError(result);
    return false;
  }
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = source_length;
  stream.next_out = destination;
  stream.avail_out = destination_length;
  result = packing ? deflate(&stream, Z_FINISH) : inflate(&stream, Z_FINISH);
  const uint32_t produced = static_cast<uint32_t>(stream.total_out);
  if (packing) {
    deflateEnd(&stream);
  } else {
    inflateEnd(&stream);
  }
  if (result != Z_STREAM_END) {
    LogZlibError(result);
    return false;
  }
  destination_length = produced;
  return true;
}

// Sizes the record's bytes for zlib to write into; false, with zlib's out-of-memory line, when
// the space cannot be had.
bool MakeRoom(std::vector<uint8_t>& bytes, std::size_t count) {
  try {
    bytes.resize(count);
  } catch (const std::bad_alloc&) {
    LogZlibError(Z_MEM_ERROR);
    return false;
  }
  return true;
}

// Keeps only the bytes zlib produced.
void KeepProduced(std::vector<uint8_t>& bytes, uint32_t produced) {
  bytes.resize(produced);
  bytes.shrink_to_fit();
}

// The bytes zlib's compress2 writes at level 9, made with a deflate state fitted to the input:
// a window that holds the whole input with deflate's lookahead finds exactly the matches the
// full one finds (none reaches back before the input's start), so the raw stream is the same,
// and the zlib wrapper (header of the full window, Adler-32) is written around it here. Deflate
// then allocates a state that follows the input's size instead of a quarter megabyte per call.
// Output room is zlib's bound for the raw stream plus the wrapper.
bool DeflateFitted(const uint8_t* source, uint32_t count, std::vector<uint8_t>& packed) {
  constexpr uint32_t kLookahead = 262;  // deflate's MIN_LOOKAHEAD: the window's part it cannot reach
  constexpr uint8_t kHeader[2] = {0x78, 0xDA};  // a 32 KiB window at the best compression
  int window_bits = 9;  // zlib's smallest window for deflate
  while (window_bits < MAX_WBITS && (1u << window_bits) < static_cast<uint64_t>(count) + kLookahead) ++window_bits;
  z_stream stream{};
  int result = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -window_bits, 8, Z_DEFAULT_STRATEGY);
  if (result != Z_OK) {
    LogZlibError(result);
    return false;
  }
  if (!MakeRoom(packed, sizeof kHeader + deflateBound(&stream, count) + 4)) {
    deflateEnd(&stream);
    return false;
  }
  packed[0] = kHeader[0];
  packed[1] = kHeader[1];
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = count;
  stream.next_out = packed.data() + sizeof kHeader;
  stream.avail_out = static_cast<uInt>(packed.size() - sizeof kHeader - 4);
  result = deflate(&stream, Z_FINISH);
  const std::size_t produced = sizeof kHeader + static_cast<std::size_t>(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    LogZlibError(result);
    return false;
  }
  const uint32_t check = static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), source, count));
  for (int i = 0; i < 4; ++i) packed[produced + i] = static_cast<uint8_t>(check >> (24 - 8 * i));
  KeepProduced(packed, static_cast<uint32_t>(produced + 4));
  return true;
}

}  // namespace

void LogZlibError(int code) {
  switch (code) {
    case Z_VERSION_ERROR: Log("zlib version mismatch!\n"); break;
    case Z_BUF_ERROR: Log("zlib buffer error!\n"); break;
    case Z_MEM_ERROR: Log("out of memory\n"); break;
    case Z_DATA_ERROR: Log("invalid or incomplete deflate data\n"); break;
    case Z_STREAM_ERROR: Log("invalid compression level\n"); break;
    case Z_ERRNO: Log("error reading stdin\n"); break;
    default: Log("Zlib error!"); break;
  }
}

bool DeflateBuffer(const uint8_t* source, uint32_t source_length, uint8_t* destination,
                   uint32_t& destination_length) {
  return RunZlib(ZlibPass::Deflate, source, source_length, destination, destination_length);
}

bool InflateBuffer(const uint8_t* source, uint32_t source_length, uint8_t* destination,
                   uint32_t& destination_length) {
  return RunZlib(ZlibPass::Inflate, source, source_length, destination, destination_length);
}

CompressedBuffer CompressedBuffer::Compress(const void* source, std::size_t count, Packing packing) {
  CompressedBuffer record;
  if (source == nullptr || count == 0) return record;
  if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    LOG_FAILURE("CompressedBuffer::Compress", FormatString("%zu bytes do not fit the record's int32 length", count));
    return record;
  }
  record.uncompressed_length = static_cast<int32_t>(count);
  if (packing == Packing::kParallel && count > kDeflatePieceBytes) {
    if (!ParallelDeflate(static_cast<const uint8_t*>(source), count, kParallelLevel, record.data) ||
        record.data.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
      record.data = std::vector<uint8_t>();
      return record;
    }
    record.compressed_length = static_cast<int32_t>(record.data.size());
    return record;
  }
  if (!DeflateFitted(static_cast<const uint8_t*>(source), static_cast<uint32_t>(count), record.data)) {
    record.data = std::vector<uint8_t>();
    return record;
  }
  record.compressed_length = static_cast<int32_t>(record.data.size());
  return record;
}

bool CompressedBuffer::Write(std::ostream& out) const {
  if (!out.good()) return false;
  WriteInt32(out, compressed_length);
  WriteInt32(out, uncompressed_length);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return true;
}

CompressedBuffer CompressedBuffer::Read(std::istream& in) {
  if (!in.good()) return {};
  unsigned char fields[8];
  in.read(reinterpret_cast<char*>(fields), sizeof fields);
  if (in.gcount() != static_cast<std::streamsize>(sizeof fields)) {
    LogReadFailure(FormatString("the stream ends within the length fields (%d of 8 bytes)", static_cast<int>(in.gcount())));
    return {};
  }
  const int32_t compressed = ReadInt32(fields);
  const int32_t uncompressed = ReadInt32(fields + 4);
  // Marks of an empty record: nothing was compressed, or there was nothing to compress.
  if (compressed == -1 || compressed == 0 || uncompressed == 0) return {};
  if (compressed < 0 || uncompressed < 0) {
    LogReadFailure(FormatString("negative length field: compressed %d, uncompressed %d", compressed, uncompressed));
    return {};
  }
  if (uncompressed > static_cast<int64_t>(compressed) * kMaxInflateRatio) {
    LogReadFailure(FormatString("uncompressed length %d is more than %lld times the compressed length %d", uncompressed,
                                static_cast<long long>(kMaxInflateRatio), compressed));
    return {};
  }
  std::vector<uint8_t> packed;
  if (!ReadBytes(in, static_cast<uint32_t>(compressed), packed)) {
    LogReadFailure(FormatString("compressed length %d, but the stream ends after %zu bytes", compressed, packed.size()));
    return {};
  }
  CompressedBuffer record;
  if (!MakeRoom(record.data, static_cast<std::size_t>(uncompressed))) return {};
  uint32_t unpacked = static_cast<uint32_t>(uncompressed);
  if (!InflateBuffer(packed.data(), static_cast<uint32_t>(compressed), record.data.data(), unpacked)) return {};
  KeepProduced(record.data, unpacked);
  record.compressed_length = compressed;
  record.uncompressed_length = static_cast<int32_t>(unpacked);
  return record;
}
