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

FrameVerdict CheckRleFrame(const Uint8* frame, size_t length, size_t first_fragment_length,
                              const RleImageShape& shape) {
  if (first_fragment_length < kHeaderBytes || length < kHeaderBytes) return FrameVerdict::kRefused;
  const Uint32 segments = LittleEndian32(frame);
  if (segments < 1 || segments > kMostSegments || segments != shape.bytes_per_sample * shape.samples)
    return FrameVerdict::kRefused;
  Uint32 offsets[kMostSegments];
  for (Uint32 s = 0; s < segments; ++s) offsets[s] = LittleEndian32(frame + 4 * (s + 1));
  for (Uint32 s = 0; s + 1 < segments; ++s)
    if (offsets[s + 1] < offsets[s]) return FrameVerdict::kRefused;
  // Past the frame's bytes the whole-image decoder reads the next frame's, and then lacks a
  // fragment for the last frame.
  if (offsets[segments - 1] > length) return FrameVerdict::kRefused;
  for (Uint32 s = 0; s < segments; ++s) {
    const bool last = s + 1 == segments;
    const size_t end = last ? length : offsets[s + 1];
    if (ExpandedBytes(frame + offsets[s], frame + end, shape.plane) == shape.plane) continue;
    // A short segment is refused, unless it ends a colour plane: the whole-image decoder then
    // goes on to the next fragment, or keeps the frame with its remaining bytes untouched.
    const bool ends_colour = last || (shape.planar_configuration == 1 && (s + 1) % shape.bytes_per_sample == 0);
    return ends_colour ? FrameVerdict::kLibraryDecides : FrameVerdict::kRefused;
  }
  return FrameVerdict::kSound;
}
