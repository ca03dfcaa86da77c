// core/ParallelDeflate.h
// Packs a large buffer as one ordinary zlib stream on several threads: the buffer is cut into
// pieces deflated at once, each primed with the 32 KiB before it so that the ratio stays near a
// one-pass stream, then joined with the checksum of the whole. Any zlib inflater reads the result
// unchanged. No shared state: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The size of the pieces; a buffer of one piece or less gains nothing from this packing.
constexpr std::size_t kDeflatePieceBytes = 4u << 20;

// The zlib stream of length bytes at the level (1..9) in stream; false (zlib's failure logged)
// when a piece cannot be packed or the memory for it runs out.
bool ParallelDeflate(const uint8_t* source, std::size_t length, int level,
                     std::vector<uint8_t>& stream);
