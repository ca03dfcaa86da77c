// volume/RleFrameCheck.h
// What the library's whole-image RLE decoder checks of one frame, made before its per-frame
// decoder sees the frame: the per-frame decoder trusts the segment offsets and reads wherever
// they point, past the frame's bytes too, and fills a segment that comes short with the byte
// before its output. A frame that passes decodes the same by either decoder. One that fails is
// refused by the whole-image decoder, or taken by it only with a warning that a segment came
// short, its samples then partly undefined: the import refuses both. Stateless; any thread.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/oftypes.h>

#include <cstddef>

// The image as both decoders read it.
struct RleImageShape {
  size_t plane = 0;             // rows times columns: the bytes each segment decodes to
  Uint32 bytes_per_sample = 0;  // bits allocated / 8
  Uint32 samples = 0;
};

// Whether the frame decodes whole: a header in its first fragment, as many segments as the
// samples' bytes, offsets ascending within the frame, each segment giving a plane's bytes.
// `frame` holds the frame's bytes end to end (`length` of them); its first fragment held
// `first_fragment_length` of them.
bool RleFrameDecodesWhole(const Uint8* frame, size_t length, size_t first_fragment_length,
                          const RleImageShape& shape);
