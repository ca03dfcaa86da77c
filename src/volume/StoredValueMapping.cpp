#include "volume/StoredValueMapping.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/PrintableText.h"
#include "core/StringHelpers.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomImage.h"

namespace {
struct StatedValue {
  std::string text;  // as the file holds it, trimmed; "" when not stated
  double value = 0;
  bool number = false;
};

StatedValue Stated(ImportDicomImage& image, const DcmTagKey& tag) {
  StatedValue stated;
  stated.text = Trim(image.GetString(tag));
  char* end = nullptr;
  stated.value = std::strtod(stated.text.c_str(), &end);
  stated.number = !stated.text.empty() && end == stated.text.c_str() + stated.text.size() &&
                  !std::isnan(stated.value);
  return stated;
}

std::string Quoted(const std::string& text) { return "\"" + PrintableText(text) + "\""; }

bool FiniteAsFloat(double value) { return std::isfinite(static_cast<float>(value)); }

bool HasModalityLut(ImportDicomImage& image) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  return record && record->HasModalityLut();
}

// The lowest and highest sample the image's Bits Stored and Pixel Representation allow.
void StoredRange(ImportDicomImage& image, double& lowest, double& highest) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  long bits = record ? record->GetLongInt(DCM_BitsStored) : 0;
  if (bits <= 0 && record) bits = record->GetLongInt(DCM_BitsAllocated);
  bits = std::clamp<long>(bits <= 0 ? 16 : bits, 1, 32);
  const bool is_signed = record && record->GetLongInt(DCM_PixelRepresentation) == 1;
  const double values = std::ldexp(1.0, static_cast<int>(bits));
  lowest = is_signed ? -values / 2 : 0;
  highest = is_signed ? values / 2 - 1 : values - 1;
}

// "(x from the stored y)": what the mapping makes of the stored sample that shows the problem.
std::string OutOfRange(double result, double stored) {
  return FormatString(" values out of range (%g from the stored %g)", result, stored);
}
std::string AllAlike(double result) {
  return FormatString(" every pixel the same value (%g)", result);
}

// The table's entries as the decoder takes them: one a word, or two 8-bit entries a word (low
// byte first) when the data holds half the stated entries and the descriptor states 8 bits or
// fewer; empty when the data does not hold what the descriptor states.
std::vector<uint16_t> StatedEntries(const ModalityLutItem& lut, uint32_t stated) {
  if (lut.held_words == stated && lut.words.size() == stated) return lut.words;
  if (lut.bits_per_entry > 8 || lut.held_words != (stated + 1) / 2 || lut.words.size() != lut.held_words)
    return {};
  std::vector<uint16_t> entries(stated);
  for (uint32_t i = 0; i < stated; ++i)
    entries[i] = i % 2 == 0 ? lut.words[i / 2] & 0xFF : lut.words[i / 2] >> 8;
  return entries;
}

// Why the image's Modality LUT would not give the volume what it states, "" when it would (or
// there is none); low and high become the lowest and highest value it gives over the stored
// range. The decoder makes do with such a table without a word: it takes the entries held for
// those stated, masks each entry to the bits stated, and leaves samples of more than 16 bits
// unmapped. X-ray angiography and fluoroscopy tables are not applied at all.
std::string ModalityLutProblem(ImportDicomImage& image, double lowest, double highest, float& low,
                               float& high) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  ModalityLutItem lut;
  if (!record || !record->GetModalityLut(lut)) return "";
  const std::string sop_class = Trim(record->GetString(DCM_SOPClassUID));
  if (sop_class == UID_XRayAngiographicImageStorage || sop_class == UID_XRayRadiofluoroscopicImageStorage ||
      sop_class == UID_RETIRED_XRayAngiographicBiPlaneImageStorage)
    return "";
  if (lut.descriptor_values < 3) {
    if (lut.descriptor.empty()) return "its Modality LUT has no LUT Descriptor";
    return "its Modality LUT's LUT Descriptor " + Quoted(lut.descriptor) + " is not three numbers";
  }
  const uint32_t stated = lut.entries == 0 ? 65536 : lut.entries;
  const std::vector<uint16_t> entries = StatedEntries(lut, stated);
  if (entries.empty())
    return FormatString("its Modality LUT holds %lu entries, not the %u its LUT Descriptor states",
                        lut.held_words, stated);
  if (lut.bits_per_entry >= 8 && lut.bits_per_entry < 16) {
    const uint16_t most = static_cast<uint16_t>((1u << lut.bits_per_entry) - 1);
    const uint16_t largest = *std::max_element(entries.begin(), entries.end());
    if (largest > most)
      return FormatString("its Modality LUT holds the entry %u, more than its %u bits per entry hold", largest,
                          lut.bits_per_entry);
  }
  const long bits_stored = record->GetLongInt(DCM_BitsStored);
  if (bits_stored > 16)
    return FormatString("its Modality LUT cannot map samples of %ld bits (at most 16)", bits_stored);
  // Stored values at or below the first mapped value take the first entry, those at or above the
  // last the last entry.
  const bool is_signed = record->GetLongInt(DCM_PixelRepresentation) == 1;
  const double first = is_signed ? static_cast<int16_t>(lut.first_mapped) : lut.first_mapped;
  const auto index = [&](double stored) {
    return static_cast<size_t>(std::clamp(stored - first, 0.0, static_cast<double>(stated - 1)));
  };
  const auto [lowest_entry, highest_entry] =
      std::minmax_element(entries.begin() + index(lowest), entries.begin() + index(highest) + 1);
  low = *lowest_entry;
  high = *highest_entry;
  if (low == high && lowest != highest) return "its Modality LUT gives" + AllAlike(low);
  return "";
}
}  // namespace

StoredValueMapping ReadStoredValueMapping(ImportDicomImage& image) {
  StoredValueMapping mapping;
  mapping.by_decoder = HasModalityLut(image);
  if (!mapping.by_decoder) {
    const StatedValue slope = Stated(image, DCM_RescaleSlope),
                      intercept = Stated(image, DCM_RescaleIntercept);
    if (slope.number) mapping.slope = slope.value;
    if (intercept.number) mapping.intercept = intercept.value;
  }
  const StatedValue scaling = Stated(image, DCM_DoseGridScaling);
  if (scaling.number && scaling.value > 0) mapping.dose_scaling = static_cast<float>(scaling.value);
  return mapping;
}

std::string StoredValueMappingProblem(ImportDicomImage& image) {
  const StoredValueMapping mapping = ReadStoredValueMapping(image);
  double lowest = 0, highest = 0;
  StoredRange(image, lowest, highest);
  // The results at both ends of the stored range, as the volume keeps them.
  float low = static_cast<float>(lowest), high = static_cast<float>(highest);
  if (mapping.by_decoder) {
    const std::string problem = ModalityLutProblem(image, lowest, highest, low, high);
    if (!problem.empty()) return problem;
  } else {
    const StatedValue slope = Stated(image, DCM_RescaleSlope),
                      intercept = Stated(image, DCM_RescaleIntercept);
    const auto out_of_range = [](const StatedValue& value, const char* name) {
      return std::string("its ") + name + " " + Quoted(value.text) + " is out of range";
    };
    if (slope.number && !FiniteAsFloat(slope.value)) return out_of_range(slope, "Rescale Slope");
    if (intercept.number && !FiniteAsFloat(intercept.value))
      return out_of_range(intercept, "Rescale Intercept");
    if (slope.number && slope.value == 0)
      return "its Rescale Slope " + Quoted(slope.text) + " gives every pixel the same value";
    const double at_low = lowest * mapping.slope + mapping.intercept,
                 at_high = highest * mapping.slope + mapping.intercept;
    low = static_cast<float>(at_low);
    high = static_cast<float>(at_high);
    // Names the values the file states: "its Rescale Slope "x" gives", "... and Rescale Intercept
    // "y" give".
    std::string named = "its";
    if (slope.number) named += " Rescale Slope " + Quoted(slope.text);
    if (slope.number && intercept.number) named += " and";
    if (intercept.number) named += " Rescale Intercept " + Quoted(intercept.text);
    named += slope.number && intercept.number ? " give" : " gives";
    if (!std::isfinite(low)) return named + OutOfRange(at_low, lowest);
    if (!std::isfinite(high)) return named + OutOfRange(at_high, highest);
    if (low == high && lowest != highest) return named + AllAlike(at_low);
  }
  const StatedValue scaling = Stated(image, DCM_DoseGridScaling);
  if (!scaling.text.empty() && !scaling.number)
    return "its Dose Grid Scaling " + Quoted(scaling.text) + " is not a number";
  if (!scaling.number || !(scaling.value > 0)) return "";
  const std::string named = "its Dose Grid Scaling " + Quoted(scaling.text);
  if (!FiniteAsFloat(scaling.value) || mapping.dose_scaling == 0) return named + " is out of range";
  const float scaled_low = low * mapping.dose_scaling, scaled_high = high * mapping.dose_scaling;
  if (!std::isfinite(scaled_low))
    return named + " gives" + OutOfRange(double{low} * scaling.value, lowest);
  if (!std::isfinite(scaled_high))
    return named + " gives" + OutOfRange(double{high} * scaling.value, highest);
  if (scaled_low == scaled_high && low != high) return named + " gives" + AllAlike(scaled_low);
  return "";
}
