// volume/FrameByFrameDecoder.h
// Decodes JPEG-LS pixel data one frame at a time with the library's own decoders, each
// handed a sequence that holds only that frame's bytes. The library's decoders fetch fragments by
// their number, and the sequence finds each by walking its list from an end, so their time grew
// with the square of the fragments: 65,535 frames took seconds, and a minute in two fragments
// each. Here the fragments are listed in one walk, and each frame's are found as the library's
// decoder would find them. A pixel sequence whose frames cannot be told apart so, or an image
// without a colour model (which the per-frame decoder asks for), is left to the library's
// whole-image decoder, so that its answer on such data stays the library's; both check a frame
// by the same code. (RLE has a decoder of its own: RleDecoder.h.)
// Registered ahead of the library's decoders by RegisterDicomExtensions; stateless, any thread.
#pragma once

void RegisterFrameByFrameDecoders();
// Takes them out of the codec list again (at exit, with the library's own decoders).
void UnregisterFrameByFrameDecoders();
