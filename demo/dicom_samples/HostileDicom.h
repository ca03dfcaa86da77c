// dicom_samples/HostileDicom.h
// Small files that announce far more than they hold, as damaged or hostile edits of real ones
// do: compressed images whose header asks for gigabytes, deflated data sets that inflate to
// gigabytes of values or pixel data, and a deflated file cut short and padded with zeros. For the
// import's tests, its fuzz seeds and `vexa-make-samples --hostile`. Plain functions; any thread;
// each returns false when the file could not be written.
#pragma once

#include <cstdint>
#include <string>

// A 16 x 16 RLE dose stating 2147483647 frames, with one frame's fragment.
bool WriteRleDoseOfManyFrames(const std::string& path);
// An RLE dose of side x side pixels in one frame, whose fragment codes a few hundred pixels.
bool WriteRleDoseOfSide(const std::string& path, uint16_t side);
// A JPEG-LS image stating 65535 x 65535 pixels, with the codestream of a 16 x 16 one.
bool WriteHugeJpegLsFile(const std::string& path);
// A JPEG 2000 image stating that many frames, with one 16 x 16 frame.
bool WriteJpeg2000OfManyFrames(const std::string& path, uint32_t frames);
// A deflated 16 x 16 CT slice with a private value of that many zero bytes before its pixel data.
bool WriteDeflatedWithLongValue(const std::string& path, uint64_t value_bytes);
// A deflated 16 x 16 CT slice whose pixel data holds that many zero bytes (512 would be right).
bool WriteDeflatedWithLongPixelData(const std::string& path, uint32_t pixel_bytes);
// A deflated side x side CT-like slice, cut after that share of its length and padded with zero
// bytes back to it, as an interrupted copy into a pre-allocated file leaves it.
bool WriteDeflatedCutAndPadded(const std::string& path, uint16_t side, int kept_percent);
// A meta header whose group length (0002,0000) is 0 and that names the deflated syntax, followed
// by bytes that inflate to a sound data set but read as plain elements are a private value and
// then that many nested sequences of undefined length.
bool WriteNestingBehindLyingMetaHeader(const std::string& path, int levels);
// A 16 x 16 CT slice with that many empty private elements (0009,xxxx) in descending tag order.
bool WriteDescendingElements(const std::string& path, int count);
// A two-frame 16 x 16 dose whose Grid Frame Offset Vector holds that many bytes of offsets, in
// Implicit VR Little Endian.
bool WriteDoseWithLongFrameOffsets(const std::string& path, uint32_t bytes);
// A deflated CT slice of side x side 16-bit pixels (zero) that states Rows twice: 1, then side.
bool WriteDeflatedWithRowsTwice(const std::string& path, uint16_t side);
// A JPEG 2000 image of side x side pixels stating that many frames, each an empty fragment.
bool WriteJpeg2000OfEmptyFragments(const std::string& path, uint16_t side, uint32_t frames);
// A blank side x side image as a JPEG 2000 codestream of a few hundred bytes.
bool WriteBlankJpeg2000(const std::string& path, uint16_t side);
// A JPEG-LS image stating side x side pixels, with the codestream of a blank 16 x 16 one.
bool WriteJpegLsStatingSide(const std::string& path, uint16_t side);
// A deflated side x side CT slice of 8-bit samples: a large sound image in a small file.
bool WriteDeflatedLargeSlice(const std::string& path, uint16_t side);

// Where a file hides sequences nested `levels` deep (each level closed by its delimiters) from a
// reader that takes its bytes otherwise than the library does.
enum class HiddenNesting {
  kBehindImplicitMetaHeader,         // a meta header in implicit little endian, without group length
  kBehindDelimitedImplicitSequence,  // implicit VR: Referenced Series Sequence (0008,1115) of defined
                                     // length whose value opens with a Sequence Delimitation Item;
                                     // the nesting follows inside that length
  kBehindDelimitedUnSequence,        // the same sequence stated as UN in explicit VR
  kBehindDelimitedUnSequenceDeflated,  // the same, deflated
  kInPixelDataSequence,              // Pixel Data stated as SQ of defined length, in a plain file
  kAfterPixelData,                   // after the pixel data, out of tag order, in a plain file
};
// A 16 x 16 CT slice with the nesting hidden so.
bool WriteHiddenNesting(const std::string& path, HiddenNesting shape, int levels);

// The series the files above belong to (each file its own image of it).
extern const char* const kHostileSeriesUid;
