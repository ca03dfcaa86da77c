// volume/SamplesToFloat.h
// Turns the decoded samples of a greyscale DICOM image (DCMTK's intermediate data) into floats,
// each mapped by a slope and an intercept on the way. Stateless; any thread.
#pragma once

#include <cstddef>

class DiPixel;

// Writes at most capacity samples of the pixel data, from sample `first` on, to destination, each
// as the float of sample * slope + intercept (computed in double); false when the data is not of a
// kind of integer samples (and nothing is written). The count written goes to written.
bool InterDataToFloat(const DiPixel& pixels, size_t first, size_t capacity, float* destination,
                      size_t& written, double slope, double intercept);
