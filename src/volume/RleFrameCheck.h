// volume/RleFrameCheck.h
// What the library's whole-image RLE decoder checks of one frame, made before its per-frame
// decoder sees the frame: the per-frame decoder trusts the segment offsets and reads wherever
// they point, past the frame's bytes too, and fills a segment that comes short with whatever lies
// before its output. A frame that passes decodes the same by either decoder; one the whole-image
// decoder refuses is refused here too; the rest is left to the whole-image decoder to answer.
// Stateless; any thread.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/oftypes.h>

#include <cstddef>

// The image as both decoders read it.
struct RleImageShape {
  size_t plane = 0;            // rows times columns: the bytes each segment decodes to
  Uint32 bytes_per_sample = 0; // bits allocated / 8
  Uint32 samples = 0;
  Uint16 planar_configuration = 0;
};

enum class FrameVerdict {
  kSound,           // both decoders give the same frame
  kRefused,         // the whole-image decoder refuses it
  kLibraryDecides,  // the whole-image decoder takes it with segments short: its answer stands
};

// `frame` holds the frame's bytes end to end (`length` of them); its first fragment held
// `first_fragment_length` of them.
FrameVerdict CheckRleFrame(const Uint8* frame, size_t length, size_t first_fragment_length,
                              const RleImageShape& shape);
