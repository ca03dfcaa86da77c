// volume/SamplesToFloat.h
// Turns the samples of a greyscale DICOM image into floats, each mapped by a slope and an
// intercept on the way: the decoded samples of DCMTK's intermediate data, or the stored 16-bit
// words of plain pixel data, read as DCMTK's decoder reads them. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

class DiPixel;

// Writes at most capacity samples of the pixel data, from sample `first` on, to destination, each
// as the float of sample * slope + intercept (computed in double); false when the data is not of a
// kind of integer samples (and nothing is written). The count written goes to written.
bool InterDataToFloat(const DiPixel& pixels, size_t first, size_t capacity, float* destination,
                      size_t& written, double slope, double intercept);

// Where a sample lies in its 16-bit word (Bits Stored, High Bit, Pixel Representation 1).
struct StoredWordLayout {
  uint16_t bits_stored = 16;
  uint16_t high_bit = 15;
  bool is_signed = false;
};

// Whether DCMTK's decoder keeps a sample of this layout in 16 bits, read as below: 9 to 16 bits
// stored wholly within the word.
bool DecodesAs16Bit(const StoredWordLayout& layout);

// Writes count samples as the float of sample * slope + intercept (computed in double), each
// sample taken from its word as DCMTK's decoder takes it: the bits stored below the high bit, the
// bits above them dropped, the top one extended as the sign when signed. The layout must be one
// DecodesAs16Bit accepts.
void StoredWordsToFloat(const uint16_t* words, size_t count, const StoredWordLayout& layout,
                        float* destination, double slope, double intercept);
