// volume/Jpeg2000Decoder.h
// The DICOM library's decoder for JPEG 2000 compressed pixel data (lossless and lossy, one
// codestream per frame), built on OpenJPEG: a codec the library's codec list calls whenever an
// image stored that way is decoded. It decodes only; it never encodes.
// Registered once per process by RegisterDicomExtensions; stateless, any thread.
#pragma once

void RegisterJpeg2000Decoder();
// Takes it out of the codec list again (at exit, with the library's own decoders).
void UnregisterJpeg2000Decoder();
