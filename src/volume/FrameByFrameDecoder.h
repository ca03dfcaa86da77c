// volume/FrameByFrameDecoder.h
// Decodes JPEG-LS and RLE pixel data one frame at a time with the library's own decoders, each
// handed a sequence that holds only that frame's bytes. The library's decoders fetch fragments by
// their number, and the sequence finds each by walking its list from an end, so their time grew
// with the square of the fragments: 65,535 frames took seconds, and a minute in two fragments
// each. Here the fragments are listed in one walk, and each frame's are found as the library's
// decoder would find them. A JPEG-LS pixel sequence whose frames cannot be told apart so is left
// to the library's decoder, so that its answer on such data stays the library's; an RLE one is
// refused, as the library's whole-image decoder fills a segment that comes short with bytes the
// data did not hold. The per-frame decoders check less than the whole-image ones: each RLE frame
// first passes what the whole-image decoder checks of it (RleFrameCheck.h), also when the
// whole-image decoder decodes it (an image without a colour model, which the per-frame decoders
// ask for); JPEG-LS checks a frame by the same code in both.
// Registered ahead of the library's decoders by RegisterDicomExtensions; stateless, any thread.
#pragma once

void RegisterFrameByFrameDecoders();
// Takes them out of the codec list again (at exit, with the library's own decoders).
void UnregisterFrameByFrameDecoders();
