#include "volume/RleFrameCheck.h"

namespace {
constexpr size_t kHeaderBytes = 64;
constexpr Uint32 kMostSegments = 15;

Uint32 LittleEndian32(const Uint8* p) {
  return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16 |
         static_cast<Uint32>(p[3]) << 24;
}

// The bytes the runs in [begin, end) expand to, up to `plane`: counted, not expanded, as the
// library's run decoder reads them (a control byte of 128 repeats 129 times, a run cut by the end
// gives what it holds).
size_t ExpandedBytes(const Uint8* begin, const Uint8* end, size_t plane) {
  size_t produced = 0;
  for (const Uint8* p = begin; p < end && produced < plane;) {
    const Uint8 control = *p++;
    if (control & 0x80) {
      if (p == end) break;
      ++p;
      produced += 257u - control;
    } else {
      const size_t literal = static_cast<size_t>(control) + 1;
      const size_t present = static_cast<size_t>(end - p) < literal ? static_cast<size_t>(end - p) : literal;
      p += present;
      produced += present;
    }
  }
  return produced < plane ? produced : plane;
}
}  // namespace

bool RleFrameDecodesWhole(const Uint8* frame, size_t length, size_t first_fragment_length,
                          const RleImageShape& shape) {
  if (first_fragment_length < kHeaderBytes || length < kHeaderBytes) return false;
  const Uint32 segments = LittleEndian32(frame);
  if (segments < 1 || segments > kMostSegments || segments != shape.bytes_per_sample * shape.samples) return false;
  Uint32 offsets[kMostSegments];
  for (Uint32 s = 0; s < segments; ++s) offsets[s] = LittleEndian32(frame + 4 * (s + 1));
  for (Uint32 s = 0; s + 1 < segments; ++s)
    if (offsets[s + 1] < offsets[s]) return false;
  // Past the frame's bytes the whole-image decoder reads the next frame's, and then lacks a
  // fragment for the last frame.
  if (offsets[segments - 1] > length) return false;
  for (Uint32 s = 0; s < segments; ++s) {
    const size_t end = s + 1 == segments ? length : offsets[s + 1];
    if (ExpandedBytes(frame + offsets[s], frame + end, shape.plane) != shape.plane) return false;
  }
  return true;
}
