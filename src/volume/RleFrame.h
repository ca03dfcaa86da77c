// volume/RleFrame.h
// One frame of DICOM's RLE, decoded strictly: a 64-byte header (the segment count, then up to 15
// segment offsets, 32-bit little-endian each) and then its segments, one for each byte of each
// sample, the most significant byte first. Each segment is a run of PackBits: a control byte n
// below 128 takes the next n + 1 bytes as they are, one above 128 repeats the next byte 257 - n
// times, and 128 gives nothing. A frame decodes only when each segment gives exactly a plane's
// bytes from exactly the bytes between its offset and the next (the last: the frame's end), control
// bytes of 128 and then one pad byte after its runs allowed, the first no earlier than right after
// the header (unused bytes may lie between): a run past the plane, other bytes left over, a segment
// that comes short is refused, so that no sample is made of bytes the frame does not hold for it.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kRleHeaderBytes = 64;

// The image as its frames are decoded.
struct RleImageShape {
  size_t plane = 0;               // rows times columns: the bytes each segment decodes to
  uint32_t bytes_per_sample = 0;  // bits allocated / 8
  uint32_t samples = 0;
  bool by_plane = false;  // each sample's values in a plane of their own (planar configuration 1)
};

// Decodes the frame's `length` bytes into `out` (plane x samples x bytes_per_sample bytes), each
// sample's bytes little-endian; false, `out` then partly written, when the frame does not decode.
bool DecodeRleFrame(const uint8_t* frame, size_t length, const RleImageShape& shape, uint8_t* out);

// Where the runs of the frame's last segment that give exactly `plane` bytes end, with the control
// bytes of 128 right after them, the bytes from `frame` (its header) read no further than `end`;
// nullptr when they end first, a run passes the plane or the header's count of segments is none a
// frame has. Where a frame split over fragments ends.
const uint8_t* RleLastSegmentEnd(const uint8_t* frame, const uint8_t* end, size_t plane);
