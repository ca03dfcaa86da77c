#include "volume/RleFrame.h"

#include <cstring>

namespace {
constexpr uint32_t kMostSegments = 15;
constexpr uint8_t kNoOp = 128;

uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Expands the runs from `p` on into `plane` bytes written `stride` apart from `out` (nullptr:
// only walks them); the end of the runs that give exactly the plane, nullptr as RleLastSegmentEnd
// says.
const uint8_t* ExpandRuns(const uint8_t* p, const uint8_t* end, size_t plane, uint8_t* out,
                          size_t stride) {
  size_t made = 0;
  while (made < plane) {
    if (p == end) return nullptr;
    const uint8_t control = *p++;
    if (control < 128) {
      const size_t count = control + 1u;
      if (count > static_cast<size_t>(end - p) || count > plane - made) return nullptr;
      if (out != nullptr && stride == 1)
        std::memcpy(out + made, p, count);
      else if (out != nullptr)
        for (size_t i = 0; i < count; ++i) out[(made + i) * stride] = p[i];
      p += count;
      made += count;
    } else if (control > 128) {
      const size_t count = 257u - control;
      if (p == end || count > plane - made) return nullptr;
      if (out != nullptr && stride == 1)
        std::memset(out + made, *p, count);
      else if (out != nullptr)
        for (size_t i = 0; i < count; ++i) out[(made + i) * stride] = *p;
      ++p;
      made += count;
    }
  }
  return p;
}

// Past the control bytes of 128 that follow a segment's complete plane: they give nothing, and
// both reference decoders read over them.
const uint8_t* SkipNoOps(const uint8_t* p, const uint8_t* end) {
  while (p != end && *p == kNoOp) ++p;
  return p;
}
}  // namespace

const uint8_t* RleLastSegmentEnd(const uint8_t* frame, const uint8_t* end, size_t plane) {
  if (end - frame < static_cast<std::ptrdiff_t>(kRleHeaderBytes)) return nullptr;
  const uint32_t segments = LittleEndian32(frame);
  if (segments < 1 || segments > kMostSegments) return nullptr;
  const uint32_t last = LittleEndian32(frame + 4 * segments);
  if (last > static_cast<size_t>(end - frame)) return nullptr;
  const uint8_t* runs_end = ExpandRuns(frame + last, end, plane, nullptr, 0);
  return runs_end != nullptr ? SkipNoOps(runs_end, end) : nullptr;
}

bool DecodeRleFrame(const uint8_t* frame, size_t length, const RleImageShape& shape, uint8_t* out) {
  if (length < kRleHeaderBytes) return false;
  const uint32_t segments = LittleEndian32(frame);
  if (segments < 1 || segments > kMostSegments ||
      segments != shape.bytes_per_sample * shape.samples)
    return false;
  size_t bounds[kMostSegments + 1];
  for (uint32_t s = 0; s < segments; ++s) bounds[s] = LittleEndian32(frame + 4 * (s + 1));
  bounds[segments] = length;
  // Bytes between the header and the first segment are unused; the first may not start inside
  // the header.
  if (bounds[0] < kRleHeaderBytes) return false;
  const size_t sample_bytes = shape.bytes_per_sample;
  // Samples interleaved (each pixel's samples together) or each sample in its plane.
  const size_t stride = shape.by_plane ? sample_bytes : sample_bytes * shape.samples;
  for (uint32_t s = 0; s < segments; ++s) {
    if (bounds[s + 1] < bounds[s] || bounds[s + 1] > length) return false;
    const size_t sample = s / sample_bytes,
                 byte = sample_bytes - 1 - s % sample_bytes;  // most significant first
    uint8_t* first =
        out + (shape.by_plane ? sample * sample_bytes * shape.plane : sample * sample_bytes) + byte;
    const uint8_t* end = frame + bounds[s + 1];
    const uint8_t* runs_end = ExpandRuns(frame + bounds[s], end, shape.plane, first, stride);
    if (runs_end == nullptr || end - SkipNoOps(runs_end, end) > 1) return false;
  }
  return true;
}
