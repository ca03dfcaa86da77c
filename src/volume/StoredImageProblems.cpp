#include "volume/StoredImageProblems.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/PrintableText.h"
#include "core/StringHelpers.h"
#include "core/VolumeLimits.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomImage.h"
#include "volume/SeriesAssembly.h"
#include "volume/StoredValueMapping.h"

namespace {
// RLE codes a run of up to 128 equal bytes in 2: no frame's segments are shorter than 1/64 of it.
constexpr uint64_t kMostRleExpansion = 64;
// The other codecs can code a blank image in a few bytes, but a blank image is no scan: lossless
// codestreams of real images are a few times smaller than their samples, lossy ones of images fit
// to read some ten times. Compressed data that would decode to more than 100 times its own bytes
// is refused before a decoder allocates anything for it; images of up to 16 MB are left to their
// decoder whatever their ratio, as a mostly empty dose grid may be coded far smaller.
constexpr uint64_t kMostCompression = 100;
constexpr uint64_t kAnyRatioUpToBytes = uint64_t{16} << 20;

// The value as the file holds it, quoted and safe to print.
std::string Quoted(const std::string& text) { return "\"" + PrintableText(text) + "\""; }

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The stated Number of Frames; 1 when absent; 0 when it is no whole number; above the most planes
// of a volume (capped there) when it is larger, so that no count wraps into a small one.
uint64_t StatedFrames(ImportDicomImage& image) {
  const std::string text = Trim(image.GetString(DCM_NumberOfFrames));
  if (text.empty()) return 1;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  if (text.size() > 12) return kMaxVolumePlanes + 1;
  return std::max<uint64_t>(1, std::min<uint64_t>(std::stoull(text), kMaxVolumePlanes + 1));
}

// Why the image's Number of Frames cannot be trusted, "" when it is absent or a whole number a
// volume can hold: a damaged count would show some of the frames without a word, a huge one ask
// for gigabytes.
std::string FrameCountProblem(ImportDicomImage& image) {
  const std::string text = Trim(image.GetString(DCM_NumberOfFrames));
  const uint64_t frames = StatedFrames(image);
  if (frames == 0) return "its Number of Frames " + Quoted(text) + " is not a whole number";
  if (frames > kMaxVolumePlanes)
    return "its Number of Frames " + Quoted(text) + " is more than a volume may hold (" +
           std::to_string(kMaxVolumePlanes) + " planes)";
  return "";
}

// The value read as one decimal number, the whole of it; false when it is none.
bool ReadDecimal(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  char* end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  return !trimmed.empty() && end == trimmed.c_str() + trimmed.size();
}

// Why a stated decimal value cannot be used as a number, "" when it can (or is not stated).
std::string NumberProblem(ImportDicomImage& image, const DcmTagKey& tag, const char* name) {
  const std::string text = image.GetString(tag);
  if (Trim(text).empty()) return "";
  double value = 0;
  if (!ReadDecimal(text, value) || std::isnan(value)) return std::string("its ") + name + " " + Quoted(text) + " is not a number";
  if (!std::isfinite(value)) return std::string("its ") + name + " " + Quoted(text) + " is out of range";
  return "";
}

// Why the stated Image Position (Patient) cannot place the image, "" when it is three numbers
// finite as floats or not stated: a position that is not a number would put the planes out of
// order.
std::string PositionProblem(ImportDicomImage& image) {
  const std::string text = image.GetString(DCM_ImagePositionPatient);
  if (Trim(text).empty()) return "";
  const std::vector<std::string> values = Split(text, '\\');
  double value = 0;
  const bool numbers = values.size() == 3 && std::all_of(values.begin(), values.end(), [&](const std::string& v) {
                         return ReadDecimal(v, value) && std::isfinite(value);
                       });
  if (!numbers) return "its Image Position (Patient) " + Quoted(text) + " is not three numbers";
  // The import keeps a position as a float, in which a larger one is infinite.
  const bool in_range = std::all_of(values.begin(), values.end(), [&](const std::string& v) {
    return ReadDecimal(v, value) && std::isfinite(static_cast<float>(value));
  });
  return in_range && std::isfinite(image.GetSlicePosition())
             ? ""
             : "its Image Position (Patient) " + Quoted(text) + " is out of range";
}

// "not a greyscale image (...)" for an image that states colour samples, before anything is
// decoded: the answer does not hang on which colour decoders the library has.
std::string ColourProblem(ImportDicomImage& image) {
  const std::string photometric = Trim(image.GetString(DCM_PhotometricInterpretation));
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  const long samples = record ? record->GetLongInt(DCM_SamplesPerPixel) : 0;
  const bool grey =
      photometric.empty() || photometric == "MONOCHROME1" || photometric == "MONOCHROME2";
  if (grey && samples <= 1) return "";
  return "not a greyscale image" + (photometric.empty() ? "" : " (" + PrintableText(photometric) + ")");
}

uint64_t PixelsOf(ImportDicomImage& image) {
  const std::array<int32_t, 3> size = image.GetDimensions();
  return static_cast<uint64_t>(size[0]) * static_cast<uint64_t>(size[1]) * StatedFrames(image);
}

std::string SizeProblem(ImportDicomImage& image) {
  const std::array<int32_t, 3> size = image.GetDimensions();
  if (PixelsOf(image) <= kMaxVolumeVoxels) return "";
  return FormatString("its %d x %d x %llu image has more pixels than a volume may hold (%llu)", size[0], size[1],
                      static_cast<unsigned long long>(StatedFrames(image)),
                      static_cast<unsigned long long>(kMaxVolumeVoxels));
}

// The bytes of the image's samples as stored uncompressed.
uint64_t ImageBytes(ImportDicomImage& image, ImageRecord& record) {
  const uint64_t bits = static_cast<uint64_t>(std::max<long>(1, record.GetLongInt(DCM_BitsAllocated)));
  const uint64_t samples = static_cast<uint64_t>(std::max<long>(1, record.GetLongInt(DCM_SamplesPerPixel)));
  return PixelsOf(image) * samples * bits / 8;
}

// Why the image's stored pixel data cannot hold its rows, columns and frames, checked from the
// element's stated length before anything is allocated or decoded; "" when it can. Compressed
// data is weighed by its fragments: one frame takes one fragment at least, and RLE cannot code a
// frame in fewer bytes than 1/64 of it; what else a codec packs is its decoder's to find.
std::string PixelDataProblem(ImportDicomImage& image) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  if (!record) return "";
  const uint64_t frames = StatedFrames(image);
  std::vector<uint32_t> fragments;
  if (record->GetFragmentLengths(fragments)) {
    if (fragments.size() < frames)
      return "its compressed pixel data holds " +
             Plural(fragments.size(), "fragment", "fragments") + " for " +
             Plural(frames, "frame", "frames");
    uint64_t stored = 0;
    for (const uint32_t length : fragments) stored += length;
    if (record->GetTransferSyntax() != EXS_RLELossless) {
      const uint64_t bytes = ImageBytes(image, *record);
      if (bytes <= kAnyRatioUpToBytes || stored * kMostCompression >= bytes) return "";
      const std::array<int32_t, 3> size = image.GetDimensions();
      return "its compressed pixel data holds " + std::to_string(stored) + " bytes for " +
             Plural(frames, "frame", "frames") + FormatString(" of %d x %d", size[0], size[1]) +
             " (" + std::to_string(bytes) + " bytes): more than " +
             std::to_string(kMostCompression) + " times smaller than any scan compresses";
    }
    const uint64_t least = ImageBytes(image, *record) / kMostRleExpansion;
    if (stored >= least) return "";
    const std::array<int32_t, 3> size = image.GetDimensions();
    return "its RLE data holds " + std::to_string(stored) + " bytes, fewer than the " + std::to_string(least) +
           " any coding of " + Plural(frames, "frame", "frames") + FormatString(" of %d x %d", size[0], size[1]) +
           " takes";
  }
  if (DcmXfer(record->GetTransferSyntax()).isEncapsulated()) return "";
  const uint32_t stored = record->GetPixelDataLength();
  if (stored == 0xFFFFFFFFu) return "";
  if (stored == 0) return "no pixel data";
  return stored < ImageBytes(image, *record)
             ? "its pixel data is shorter than its rows, columns and frames"
             : "";
}
}  // namespace

std::string StoredImageProblem(ImportDicomImage& image) {
  std::string problem = FrameCountProblem(image);
  if (problem.empty()) problem = PositionProblem(image);
  if (problem.empty()) problem = NumberProblem(image, DCM_RescaleSlope, "Rescale Slope");
  if (problem.empty()) problem = NumberProblem(image, DCM_RescaleIntercept, "Rescale Intercept");
  if (problem.empty()) problem = StoredValueMappingProblem(image);
  if (problem.empty()) problem = ColourProblem(image);
  if (problem.empty()) problem = SizeProblem(image);
  if (problem.empty()) problem = PixelDataProblem(image);
  return problem.empty() ? "" : ImageDisplayName(image) + ": " + problem;
}
