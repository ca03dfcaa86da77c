// volume/StoredValueMapping.h
// How an image's stored samples become the volume's values: the modality rescale (Rescale Slope
// and Intercept; the one left out takes DICOM's default, slope 1 or intercept 0), computed in
// double and kept as float, then an RT dose's Dose Grid Scaling. A Modality LUT (a Modality LUT
// Sequence holding an item) is left to the decoder, which then ignores the rescale. Each value is
// checked as the float the volume keeps it in, before anything is decoded: a mapping whose results
// over the stored samples' range are not finite floats, or that gives every stored value one
// result, is refused with the value; so is a Modality LUT that does not hold what its LUT
// Descriptor states, or that the decoder would not apply as stated.
// Stateless; any thread.
#pragma once

#include <string>

class ImportDicomImage;

struct StoredValueMapping {
  bool by_decoder = false;  // a Modality LUT: the decoder maps; slope 1, intercept 0
  double slope = 1, intercept = 0;
  float dose_scaling = 1;
};

// The image's mapping; only meaningful when StoredValueMappingProblem finds nothing.
StoredValueMapping ReadStoredValueMapping(ImportDicomImage& image);

// Why the image's stored values cannot be mapped to the volume's, "" when they can: a slope of
// zero, or a slope, intercept or dose scaling whose results are not finite floats or all alike, or
// a Modality LUT that does not hold or would not be applied as it states.
// Values that are no number at all are StoredImageProblem's to name.
std::string StoredValueMappingProblem(ImportDicomImage& image);
