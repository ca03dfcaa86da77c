// volume/RleDecoder.h
// The import's decoder of RLE pixel data, in the DICOM library's codec list in place of the
// library's own: the library's fills a segment that comes short with bytes the data did not hold,
// takes a run past the plane or bytes left over in silence, and reads a control byte of 128 as a
// repeat. Here each frame is found among the fragments as DICOM's RLE lays them (its header in its
// first fragment; it ends with the fragment in which its last segment's runs give a plane; the
// last frame with the last fragment) and decoded strictly (RleFrame.h); a frame that does not, a
// frame missing or a fragment past the last frame refuses the whole pixel data. It decodes only.
// Registered once per process by RegisterDicomExtensions; stateless, any thread.
#pragma once

void RegisterRleDecoder();
// Takes it out of the codec list again (at exit, with the library's decoders).
void UnregisterRleDecoder();
