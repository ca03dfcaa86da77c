#include "core/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "core/CompressedBuffer.h"
#include "core/ParallelFor.h"

namespace {
constexpr std::size_t kDictionaryBytes = 32768;

struct Piece {
  // Not cleared when made: only the bytes deflate writes are ever touched, and a 200 MB volume
  // would otherwise fault in a 4 MiB bound for each of its pieces.
  std::unique_ptr<uint8_t[]> packed;
  std::size_t packed_length = 0;
  uLong adler = 0;
  std::size_t length = 0;
  int result = Z_OK;
};

// A raw deflate of one piece: ends on a byte boundary (a sync flush), or ends the stream when it
// is the last piece.
void PackPiece(const uint8_t* start, const uint8_t* piece, std::size_t length, bool last, int level,
               Piece& out) {
  out.length = length;
  out.adler = adler32(adler32(0, nullptr, 0), piece, static_cast<uInt>(length));
  z_stream stream{};
  out.result = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (out.result != Z_OK) return;
  if (piece != start) {
    const std::size_t primed =
        std::min<std::size_t>(kDictionaryBytes, static_cast<std::size_t>(piece - start));
    deflateSetDictionary(&stream, piece - primed, static_cast<uInt>(primed));
  }
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(length)) + 16;
  out.packed.reset(new (std::nothrow) uint8_t[bound]);
  if (out.packed == nullptr) {
    out.result = Z_MEM_ERROR;
    deflateEnd(&stream);
    return;
  }
  stream.next_in = const_cast<Bytef*>(piece);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = out.packed.get();
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  out.result =
      (last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0) ? Z_OK : Z_BUF_ERROR;
  out.packed_length = stream.total_out;
  deflateEnd(&stream);
}
}  // namespace

bool ParallelDeflate(const uint8_t* source, std::size_t length, int level,
                     std::vector<uint8_t>& stream) {
  const std::size_t count =
      std::max<std::size_t>(1, (length + kDeflatePieceBytes - 1) / kDeflatePieceBytes);
  std::vector<Piece> pieces;
  try {
    pieces.resize(count);
  } catch (const std::bad_alloc&) {
    LogZlibError(Z_MEM_ERROR);
    return false;
  }
  ParallelFor(count, [&](std::size_t i) {
    const std::size_t begin = i * kDeflatePieceBytes;
    PackPiece(source, source + begin, std::min(kDeflatePieceBytes, length - begin), i + 1 == count,
              level, pieces[i]);
  });
  std::size_t total = 2 + 4;
  uLong adler = adler32(0, nullptr, 0);
  for (const Piece& piece : pieces) {
    if (piece.result != Z_OK) {
      LogZlibError(piece.result);
      return false;
    }
    total += piece.packed_length;
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
  }
  stream.clear();
  try {
    stream.reserve(total);
  } catch (const std::bad_alloc&) {
    LogZlibError(Z_MEM_ERROR);
    return false;
  }
  // The zlib header: deflate with a 32 KiB window, no preset dictionary, the level's hint.
  const int hint = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const unsigned header = (0x78u << 8) | (static_cast<unsigned>(hint) << 6);
  stream.push_back(static_cast<uint8_t>(header >> 8));
  stream.push_back(static_cast<uint8_t>((header | (31 - header % 31)) & 0xFF));
  for (const Piece& piece : pieces)
    stream.insert(stream.end(), piece.packed.get(), piece.packed.get() + piece.packed_length);
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(static_cast<uint8_t>(adler >> shift));
  return true;
}
