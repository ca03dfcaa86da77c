#include "volume/SeriesAssembly.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <numeric>

#include "core/DicomLibraryLog.h"
#include "core/Log.h"
#include "core/ParallelFor.h"
#include "core/PrintableText.h"
#include "core/StringHelpers.h"
#include "core/VolumeLimits.h"
#include "volume/ImageRecord.h"
#include "volume/SamplesToFloat.h"
#include "volume/StoredImageProblems.h"
#include "volume/StoredValueMapping.h"

namespace {
using ImageList = std::vector<std::shared_ptr<ImportDicomImage>>;

// Two planes nearer than this along the normal lie at one position (positions keep 4 places).
constexpr double kSamePosition = 1e-3;
// How far a plane may lie from its place in the evenly spaced volume: the larger of 0.01 mm
// (positions written to two places) and 1 % of the spacing (tables that wobble a little); either
// is far below what a plane's own thickness shows, while a missing image is off by half a plane.
constexpr double kSpacingToleranceMillimetres = 0.01;
constexpr double kSpacingToleranceShare = 0.01;
// Series of fewer samples are decoded on the calling thread (a few 512 x 512 planes).
constexpr size_t kParallelFromSamples = size_t{1} << 20;

bool HasNaN(const DirectionMatrix& direction) {
  return std::any_of(direction.begin(), direction.end(), [](double v) { return std::isnan(v); });
}

bool HasNormal(const DirectionMatrix& d) { return d[2] != 0 || d[5] != 0 || d[8] != 0; }

// How near axial an orientation lies: its normal's share along the body's axis (1 for axial).
double AxialShare(const DirectionMatrix& d) {
  const double length = std::sqrt(d[2] * d[2] + d[5] * d[5] + d[8] * d[8]);
  return length > 0 ? std::abs(d[8]) / length : 0;
}

// The orientation most images share; among equally common ones the nearest axial, then the first
// in row-by-row order. An orientation holding a value that is not a number matches no image, not
// even its own.
bool ChooseOrientation(const ImageList& images, DirectionMatrix& chosen) {
  std::map<DirectionMatrix, size_t> counts;
  for (const auto& image : images) {
    const DirectionMatrix direction = image->GetDirection();
    if (!HasNaN(direction)) ++counts[direction];
  }
  size_t best = 0;
  for (const auto& [direction, count] : counts) {
    if (count > best || (count == best && AxialShare(direction) > AxialShare(chosen))) {
      best = count;
      chosen = direction;
    }
  }
  return best > 0;
}

// Why planes of this orientation cannot be shown, "" when they can: the views show axial series,
// and a normal more than 45 degrees from the body's axis would stand a sagittal or coronal stack
// in their place. Images stating no orientation are shown in the order they come.
std::string NotAxialReason(const DirectionMatrix& d) {
  if (!HasNormal(d) || AxialShare(d) >= std::sqrt(0.5) - 1e-9) return "";
  return std::string("its images are ") + (std::abs(d[2]) >= std::abs(d[5]) ? "sagittal" : "coronal") +
         "; the views show axial series";
}

// The angle in degrees, to a tenth, between the normal and the line from the first plane's
// origin to the last's; 0 when they are perpendicular within half a degree (positions and
// orientations are kept to four places) or the line has no length.
double GantryTilt(const DirectionMatrix& d, const std::array<double, 3>& first, const std::array<double, 3>& last) {
  const std::array<double, 3> line{last[0] - first[0], last[1] - first[1], last[2] - first[2]};
  const double line_length = std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
  const double normal_length = std::sqrt(d[2] * d[2] + d[5] * d[5] + d[8] * d[8]);
  if (!(line_length > 0) || !(normal_length > 0)) return 0;
  const double along = std::abs(line[0] * d[2] + line[1] * d[5] + line[2] * d[8]) / (line_length * normal_length);
  const double degrees = std::acos(std::min(1.0, along)) * 180.0 / M_PI;
  return degrees < 0.5 ? 0 : std::round(degrees * 10) / 10;
}

std::string CountWord(size_t count) {
  static const char* const kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  return count < 10 ? kWords[count] : std::to_string(count);
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Millimetres(double value) { return FormatString("%g mm", value); }

// How many places of missing planes a refusal names; the rest are counted.
constexpr size_t kPlacesNamed = 3;

// A run of equal steps between planes: gaps first .. first + count - 1, each about step.
struct StepRun {
  size_t first, count;
  double step;
};

// The gaps split into runs of equal steps, each within twice the tolerance of the run's mean.
std::vector<StepRun> StepRuns(const std::vector<double>& gaps, double tolerance) {
  std::vector<StepRun> runs;
  for (size_t k = 0; k < gaps.size(); ++k) {
    if (!runs.empty() && std::abs(gaps[k] - runs.back().step) <= 2 * tolerance) {
      StepRun& run = runs.back();
      run.step = (run.step * static_cast<double>(run.count) + gaps[k]) / static_cast<double>(run.count + 1);
      ++run.count;
    } else {
      runs.push_back({k, 1, gaps[k]});
    }
  }
  return runs;
}

// A step as the user reads it: to a thousandth of a millimetre.
std::string Step(double step) { return Millimetres(std::round(std::abs(step) * 1000) / 1000); }

// "the step changes from 2.5 mm to 5 mm at z = -47.5 mm" when the planes fall into runs of two or
// more steps each that differ (a series acquired with two spacings); "" otherwise. Gaps between
// runs of one step, alone or a few together, are missing planes, not a change: a step once left
// does not come back.
std::string StepChange(const std::vector<double>& positions, const std::vector<StepRun>& runs, double tolerance) {
  const auto same = [&](const StepRun& a, const StepRun& b) { return std::abs(a.step - b.step) <= 2 * tolerance; };
  std::vector<StepRun> long_runs;
  for (const StepRun& run : runs) {
    if (run.count < 2) continue;
    if (long_runs.empty() || !same(long_runs.back(), run))
      long_runs.push_back(run);
    else  // one step on both sides of an odd gap: one run up to this one's end
      long_runs.back().count = run.first + run.count - long_runs.back().first;
  }
  for (size_t r = 2; r < long_runs.size(); ++r)
    for (size_t q = 0; q + 1 < r; ++q)
      if (same(long_runs[q], long_runs[r])) return "";
  if (long_runs.size() < 2) return "";
  const size_t changes = long_runs.size() - 1, first_change = 1;
  const StepRun& before = long_runs[first_change - 1];
  const StepRun& after = long_runs[first_change];
  std::string text = "the step changes from " + Step(before.step) + " to " + Step(after.step) +
                     " at z = " + Millimetres(positions[before.first + before.count]);
  if (changes > 1) text += " and " + Plural(changes - 1, "more time", "more times");
  return text;
}

// Why planes at these positions along the normal (in volume order; sources[k] names the image
// plane k comes from) cannot be shown evenly spaced from the first to the last, "" when they
// can: a change of step, else the places where planes are missing (the first few, the others
// counted), else the gap that differs most from the typical one. Positions not known are not
// checked.
std::string UnevenSpacing(const std::vector<double>& positions,
                          const std::vector<size_t>& sources) {
  const size_t count = positions.size();
  if (count < 3 ||
      std::any_of(positions.begin(), positions.end(), [](double p) { return !std::isfinite(p); }))
    return "";
  const double spacing = (positions.back() - positions.front()) / static_cast<double>(count - 1);
  const double tolerance =
      std::max(kSpacingToleranceMillimetres, kSpacingToleranceShare * std::abs(spacing));
  bool even = true;
  for (size_t k = 0; k < count && even; ++k)
    even = std::abs(positions[k] - (positions.front() + static_cast<double>(k) * spacing)) <=
           tolerance;
  if (even) return "";

  std::vector<double> gaps(count - 1);
  for (size_t k = 0; k + 1 < count; ++k) gaps[k] = positions[k + 1] - positions[k];
  const std::string change = StepChange(positions, StepRuns(gaps, tolerance), tolerance);
  if (!change.empty()) return change;
  std::vector<double> sorted = gaps;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const double typical = sorted[sorted.size() / 2];
  size_t worst = 0;
  for (size_t k = 1; k < gaps.size(); ++k)
    if (std::abs(gaps[k] - typical) > std::abs(gaps[worst] - typical)) worst = k;
  const auto between = [&](size_t k) {
    return " between z = " + Millimetres(positions[k]) +
           " and z = " + Millimetres(positions[k + 1]);
  };
  // How many planes gap k lacks, when it is a whole number of typical gaps; else 0.
  const auto missing_in = [&](size_t k) -> long {
    const double steps = typical != 0 ? gaps[k] / typical : 0;
    const long missing = std::lround(steps) - 1;
    const bool whole = std::abs(gaps[k] - static_cast<double>(missing + 1) * typical) <= tolerance;
    return steps > 1 && missing >= 1 && whole ? missing : 0;
  };
  if (missing_in(worst) == 0)
    return "uneven spacing" + between(worst) + ": " + Millimetres(std::abs(gaps[worst])) +
           " where the others are " + Millimetres(std::abs(typical));
  // The places where planes are missing are named, the first few, so that they can be looked for
  // at once; the others are counted.
  std::vector<std::string> places;
  for (size_t k = 0; k < gaps.size(); ++k) {
    const long missing = missing_in(k);
    if (missing == 0) continue;
    const bool frames = sources[k] == sources[k + 1];
    if (missing == 1)
      places.push_back((frames ? "a frame is missing" : "an image is missing") + between(k));
    else
      places.push_back(CountWord(static_cast<size_t>(missing)) +
                       (frames ? " frames are missing" : " images are missing") + between(k));
  }
  if (places.size() > kPlacesNamed)
    return JoinAtMost(places, kPlacesNamed, "; ") + " places where planes are missing";
  return JoinAtMost(places, kPlacesNamed, "; ");
}

// The offsets of an image's frames along its normal from its own position: an RT dose states
// them in its Grid Frame Offset Vector; other frames follow each other at the slice spacing.
std::vector<double> FrameOffsets(ImportDicomImage& image) {
  const int32_t frames = std::max(1, image.GetNumberOfFrames());
  std::vector<double> offsets(static_cast<size_t>(frames), 0.0);
  const std::vector<std::string> stated = Split(image.GetString(DCM_GridFrameOffsetVector), '\\');
  bool from_vector = stated.size() >= offsets.size() && frames > 1;
  for (size_t k = 0; from_vector && k < offsets.size(); ++k) {
    if (!IsNumber(Trim(stated[k]))) from_vector = false;
    else offsets[k] = ToDouble(Trim(stated[k])) - ToDouble(Trim(stated[0]));
  }
  if (!from_vector)
    for (size_t k = 0; k < offsets.size(); ++k) offsets[k] = static_cast<double>(k) * image.GetSpacing()[2];
  return offsets;
}

// One plane of the volume: a frame of an image and where it lies.
struct Plane {
  size_t image;  // index into the working list
  size_t frame;
  double position;  // along the normal; NaN when not known
  std::array<double, 3> origin;
};

// Names what a transfer syntax compresses with, "" for pixel data stored as it is.
std::string CompressionName(E_TransferSyntax syntax) {
  switch (syntax) {
    case EXS_JPEG2000LosslessOnly:
    case EXS_JPEG2000:
    case EXS_JPEG2000MulticomponentLosslessOnly:
    case EXS_JPEG2000Multicomponent: return "JPEG 2000";
    case EXS_JPEGLSLossless:
    case EXS_JPEGLSLossy: return "JPEG-LS";
    case EXS_RLELossless: return "RLE";
    case EXS_MPEG2MainProfileAtMainLevel:
    case EXS_MPEG2MainProfileAtHighLevel: return "MPEG-2 video";
    case EXS_MPEG4HighProfileLevel4_1:
    case EXS_MPEG4BDcompatibleHighProfileLevel4_1:
    case EXS_MPEG4HighProfileLevel4_2_For2DVideo:
    case EXS_MPEG4HighProfileLevel4_2_For3DVideo:
    case EXS_MPEG4StereoHighProfileLevel4_2: return "MPEG-4 video";
    case EXS_HEVCMainProfileLevel5_1:
    case EXS_HEVCMain10ProfileLevel5_1: return "HEVC video";
    default: break;
  }
  const DcmXfer xfer(syntax);
  return xfer.isEncapsulated() ? xfer.getXferName() : "";
}

// Why an image's pixel data gave no samples, in the user's words.
std::string UndecodableReason(ImportDicomImage& image, EI_Status status) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  const std::string compression = CompressionName(record ? record->GetTransferSyntax() : EXS_Unknown);
  Log("Image " + ImageDisplayName(image) + ": " + DicomImage::getString(status));
  if (compression.find("video") != std::string::npos) return compression + " is not an image series";
  if (!compression.empty()) return compression + " not decodable";
  return "pixel data missing or damaged";
}

// Multiplies the planes' values by an RT dose's Dose Grid Scaling.
void ScalePlanes(const std::vector<float*>& planes, size_t plane_size, float scaling) {
  if (scaling == 1.0f) return;
  for (float* plane : planes)
    std::transform(plane, plane + plane_size, plane, [scaling](float v) { return v * scaling; });
}

// Decodes the image once and writes each of its frames into its plane (frame k into
// planes[k]); "" when done, else why the image gives no samples.
std::string DecodeIntoPlanes(ImportDicomImage& image, ImageRecord* record,
                             const std::vector<float*>& planes, size_t plane_size,
                             const DicomMessageScope& messages) {
  // The pixel data is read and decompressed before the decoder is made: the decoder says a
  // shortage of memory there in the words of damaged data.
  const ImageRecord::PixelDataLoad load =
      record ? record->LoadPixelData() : ImageRecord::PixelDataLoad::kDone;
  if (load == ImageRecord::PixelDataLoad::kOutOfMemory ||
      (load == ImageRecord::PixelDataLoad::kDamaged && messages.MemoryRanOut()))
    return kVolumeDoesNotFit;
  if (load == ImageRecord::PixelDataLoad::kDamaged)
    return UndecodableReason(image, EIS_MissingAttribute);
  const StoredValueMapping mapping = ReadStoredValueMapping(image);
  // Plain 16-bit greyscale samples go from the dataset straight into the planes: the decoder
  // would first copy the whole image, half the volume's size again, into memory written for the
  // first time (seconds for a 16384 x 16384 image).
  if (record != nullptr && !mapping.by_decoder &&
      record->CopyPlainSamples(planes, plane_size, mapping.slope, mapping.intercept)) {
    ScalePlanes(planes, plane_size, mapping.dose_scaling);
    return "";
  }
  const std::shared_ptr<DicomImage> decoded = image.GetDicomImage();
  const EI_Status status = decoded ? decoded->getStatus() : EIS_InvalidDocument;
  if (status == EIS_MemoryFailure || (status != EIS_Normal && messages.MemoryRanOut()))
    return kVolumeDoesNotFit;
  if (status != EIS_Normal) return UndecodableReason(image, status);
  if (!decoded->isMonochrome() || decoded->getInterData() == nullptr)
    return "not a greyscale image";
  if (decoded->getInterData()->getCount() < plane_size * planes.size())
    return "its pixel data is shorter than its rows, columns and frames";
  const DiPixel& samples = *decoded->getInterData();
  // Straight into the planes: a float copy of the image besides the decoder's would cost its
  // size again, and a copy through a small buffer as much time again as the conversion.
  for (size_t k = 0; k < planes.size(); ++k) {
    size_t written = 0;
    if (!InterDataToFloat(samples, k * plane_size, plane_size, planes[k], written, mapping.slope,
                          mapping.intercept) ||
        written != plane_size)
      return "its samples are of an unknown kind";
  }
  ScalePlanes(planes, plane_size, mapping.dose_scaling);
  return "";
}

// DecodeIntoPlanes, then lets the decoder and the decoded pixel data go; the reason, "" when
// done. False when memory ran out on the way (in the library, a decoder or here), the reason then
// left as it was: nothing is thrown, and nothing more is asked of the memory that is short.
bool FillImagePlanes(ImportDicomImage& image, const std::vector<float*>& planes, size_t plane_size,
                     std::string& reason) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  bool enough_memory = true;
  try {
    DicomMessageScope messages(ImageDisplayName(image));
    reason = DecodeIntoPlanes(image, record.get(), planes, plane_size, messages);
    enough_memory = reason != kVolumeDoesNotFit;
  } catch (const std::bad_alloc&) {
    enough_memory = false;
  }
  image.ReleaseDicomImage();
  if (record) record->RemoveDecodedRepresentations();
  return enough_memory;
}

// Why the volume's spacing cannot be shown, naming the image it comes from; "" when every
// spacing is above zero. The registration library would refuse it in words of its own.
std::string SpacingProblem(ImportDicomImage& image, const std::array<double, 3>& spacing) {
  const auto stated = [&](const DcmTagKey& tag, const char* what, double value) {
    const std::string text = Trim(image.GetString(tag));
    if (text.empty()) return ImageDisplayName(image) + ": its " + what + " is not stated";
    // A spacing is kept as a float, in which a very large one is infinite.
    return ImageDisplayName(image) + ": its " + what + " \"" + PrintableText(text) + "\"" +
           (std::isinf(value) ? " is out of range" : " is not above zero");
  };
  const auto positive = [](double value) { return std::isfinite(value) && value > 0; };
  for (int axis = 0; axis < 2; ++axis)
    if (!positive(spacing[axis])) return stated(DCM_PixelSpacing, "pixel spacing", spacing[axis]);
  if (!positive(spacing[2])) return stated(DCM_SliceThickness, "slice thickness", spacing[2]);
  return "";
}

// Why the image's pixel spacing keeps it out of the series whose first image is given, "" when
// both state the same: the volume takes the first image's spacing for every plane. A first image
// without one is SpacingProblem's to name.
std::string PixelSpacingMismatch(ImportDicomImage& first, ImportDicomImage& image) {
  const std::array<double, 3> expected = first.GetSpacing(), spacing = image.GetSpacing();
  const std::string stated = Trim(first.GetString(DCM_PixelSpacing));
  if (stated.empty() || (spacing[0] == expected[0] && spacing[1] == expected[1])) return "";
  const std::string text = Trim(image.GetString(DCM_PixelSpacing));
  const std::string series = "the series' \"" + PrintableText(stated) + "\"";
  if (text.empty()) return ImageDisplayName(image) + ": its pixel spacing is not stated, unlike " + series;
  return ImageDisplayName(image) + ": its pixel spacing \"" + PrintableText(text) + "\" differs from " + series;
}

// Planes in order along the normal (positions that are not numbers last, ties in image order),
// then the first position that two or more planes share, as a refusal; "" when none do.
std::string OrderPlanes(std::vector<Plane>& planes) {
  std::stable_sort(planes.begin(), planes.end(), [](const Plane& a, const Plane& b) {
    const bool nan_a = std::isnan(a.position), nan_b = std::isnan(b.position);
    if (nan_a != nan_b) return nan_b;
    return !nan_a && a.position < b.position;
  });
  for (size_t first = 0; first < planes.size();) {
    size_t last = first + 1;
    while (last < planes.size() && std::abs(planes[last].position - planes[first].position) <= kSamePosition) ++last;
    if (last - first > 1)
      return CountWord(last - first) + " images at position z = " + Millimetres(planes[first].position);
    first = last;
  }
  return "";
}
}  // namespace

std::string ImageDisplayName(ImportDicomImage& image) {
  const std::shared_ptr<ImageRecord> record = image.GetRecord();
  if (record && !record->Source().empty()) return PrintableText(record->Source());
  return "SOP Instance UID " + PrintableText(image.GetString(DCM_SOPInstanceUID));
}

std::string AssembleSeriesPlanes(ImageList images, const PlaneStorage& storage, SeriesGeometry& geometry,
                                 AssemblyNotes& notes) {
  // Objects without rows or columns (a report, a structure set filed in the series) hold no plane.
  const ImageList objects = images;
  images.erase(std::remove_if(images.begin(), images.end(),
                              [](const auto& image) { return !image->HasPixels(); }),
               images.end());
  if (images.empty() && !objects.empty())
    return "no images: " + ImageDisplayName(*objects.front()) +
           (objects.size() > 1 ? " and " + Plural(objects.size() - 1, "other file", "other files") : "") +
           (objects.size() > 1 ? " state" : " states") + " no rows and columns (not images, or cut short)";
  if (images.empty()) return "no images";
  DirectionMatrix orientation{};
  if (!ChooseOrientation(images, orientation)) return "no image states a usable orientation";
  notes = AssemblyNotes{};
  notes.images = images.size();
  images.erase(std::remove_if(images.begin(), images.end(),
                              [&](const auto& image) { return image->GetDirection() != orientation; }),
               images.end());
  notes.other_orientation = notes.images - images.size();
  const std::string not_axial = NotAxialReason(orientation);
  if (!not_axial.empty()) return not_axial;
  std::sort(images.begin(), images.end(), CompareImages);
  if (images.size() > 1) {
    // Without a position an image cannot be placed among the others: at the origin, copies of
    // one picture would pass for a volume.
    for (const auto& image : images)
      if (Trim(image->GetString(DCM_ImagePositionPatient)).empty())
        return ImageDisplayName(*image) +
               ": its position (Image Position (Patient)) is not stated, so its place in the "
               "series is not known";
  }

  const std::array<int32_t, 3> first_size = images.front()->GetDimensions();
  const size_t plane_size = static_cast<size_t>(first_size[0]) * static_cast<size_t>(first_size[1]);
  const bool has_normal = HasNormal(orientation);
  std::vector<Plane> planes;
  for (size_t i = 0; i < images.size(); ++i) {
    ImportDicomImage& image = *images[i];
    const std::array<int32_t, 3> size = image.GetDimensions();
    if (size[0] != first_size[0] || size[1] != first_size[1])
      return ImageDisplayName(image) + ": its size " + FormatString("%d x %d", size[0], size[1]) +
             " differs from the series' " + FormatString("%d x %d", first_size[0], first_size[1]);
    const std::string stored = StoredImageProblem(image);
    if (!stored.empty()) return stored;
    const std::string spacing = PixelSpacingMismatch(*images.front(), image);
    if (!spacing.empty()) return spacing;
    const std::string frames = image.GetFrameGroupsProblem();
    if (!frames.empty()) return ImageDisplayName(image) + ": " + frames;
    const std::array<double, 3> origin = image.GetOrigin();
    const std::vector<double> offsets = FrameOffsets(image);
    // An object of functional groups states where each of its frames lies.
    const std::vector<std::array<double, 3>> stated = image.GetFramePositions();
    for (size_t k = 0; k < offsets.size(); ++k) {
      Plane plane{i, k, static_cast<double>(image.GetSlicePosition()) + offsets[k], origin};
      for (int axis = 0; axis < 3; ++axis) plane.origin[axis] += orientation[axis * 3 + 2] * offsets[k];
      if (k < stated.size()) {
        plane.origin = stated[k];
        plane.position = 0;
        for (int axis = 0; axis < 3; ++axis) plane.position += stated[k][axis] * orientation[axis * 3 + 2];
      }
      planes.push_back(plane);
    }
    if (planes.size() > kMaxVolumePlanes)
      return FormatString("the series' images hold more planes than a volume may hold (%llu)",
                          static_cast<unsigned long long>(kMaxVolumePlanes));
  }
  if (plane_size * planes.size() > kMaxVolumeVoxels)
    return FormatString("the series' %d x %d x %zu volume has more voxels than a volume may hold (%llu)", first_size[0],
                        first_size[1], planes.size(), static_cast<unsigned long long>(kMaxVolumeVoxels));
  // Without a normal the images have no place along it: they keep the order of CompareImages.
  if (has_normal) {
    const std::string coincident = OrderPlanes(planes);
    if (!coincident.empty()) return coincident;
  }

  const size_t count = planes.size();
  if (has_normal) {
    std::vector<double> positions(count);
    std::vector<size_t> sources(count);
    for (size_t p = 0; p < count; ++p) {
      positions[p] = planes[p].position;
      sources[p] = planes[p].image;
    }
    const std::string uneven = UnevenSpacing(positions, sources);
    if (!uneven.empty()) return uneven;
  }
  geometry.size = {first_size[0], first_size[1], static_cast<int32_t>(count)};
  geometry.origin = planes.front().origin;
  geometry.spacing = images.front()->GetSpacing();
  if (count > 1) {
    const std::array<double, 3>& first = planes.front().origin;
    const std::array<double, 3>& last = planes.back().origin;
    const double distance = std::sqrt((last[0] - first[0]) * (last[0] - first[0]) +
                                      (last[1] - first[1]) * (last[1] - first[1]) +
                                      (last[2] - first[2]) * (last[2] - first[2]));
    // An end without a position leaves the slice thickness.
    const double between = distance / static_cast<double>(count - 1);
    if (std::isfinite(between) && between != 0) geometry.spacing[2] = between;
  }
  geometry.direction = orientation;
  const std::string spacing = SpacingProblem(*images.front(), geometry.spacing);
  if (!spacing.empty()) return spacing;
  if (has_normal && count > 1) notes.gantry_tilt = GantryTilt(orientation, planes.front().origin, planes.back().origin);

  float* buffer = storage(geometry.size);
  if (buffer == nullptr) return kVolumeDoesNotFit;
  std::vector<std::vector<float*>> image_planes(images.size());
  for (size_t i = 0; i < images.size(); ++i) image_planes[i].resize(static_cast<size_t>(std::max(1, images[i]->GetNumberOfFrames())));
  for (size_t p = 0; p < count; ++p) image_planes[planes[p].image][planes[p].frame] = buffer + p * plane_size;

  // Each image is decoded, copied into its planes and let go on one of several threads, so that
  // only a few decoded images exist at a time; a small series is not worth starting threads for.
  // The first image in order that fails refuses all.
  std::vector<std::string> reasons(images.size());
  std::vector<char> enough_memory(images.size(), 1);
  const auto fill = [&](size_t i) {
    enough_memory[i] = FillImagePlanes(*images[i], image_planes[i], plane_size, reasons[i]);
  };
  if (plane_size * count >= kParallelFromSamples)
    ParallelFor(images.size(), fill);
  else
    for (size_t i = 0; i < images.size(); ++i) fill(i);
  if (std::find(enough_memory.begin(), enough_memory.end(), 0) != enough_memory.end())
    return kVolumeDoesNotFit;
  for (size_t i = 0; i < images.size(); ++i)
    if (!reasons[i].empty()) return ImageDisplayName(*images[i]) + ": " + reasons[i];
  return "";
}

std::string AssembleMultiFrameImage(ImportDicomImage& image, const PlaneStorage& storage, SeriesGeometry& geometry,
                                    AssemblyNotes& notes) {
  const std::string frames = image.GetFrameGroupsProblem();
  if (!frames.empty()) return ImageDisplayName(image) + ": " + frames;
  if (!image.GetFramePositions().empty()) return AssembleSeriesPlanes({image.shared_from_this()}, storage, geometry, notes);
  notes = AssemblyNotes{};
  notes.images = 1;
  if (image.GetNumberOfFrames() <= 1) {
    Log("Unable to load multi-frame image.");
    return ImageDisplayName(image) + " has one frame";
  }
  const std::array<int32_t, 3> size = image.GetDimensions();
  const size_t plane_size = static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]);
  if (plane_size == 0) return ImageDisplayName(image) + " has no rows or columns";
  const std::string stored = StoredImageProblem(image);
  if (!stored.empty()) return stored;
  const std::string not_axial = NotAxialReason(image.GetDirection());
  if (!not_axial.empty()) return not_axial;
  // A dose grid's frames lie at its Grid Frame Offset Vector, which need not follow the slice
  // thickness nor rise: the planes take the frames in order of their offsets, the volume the
  // offsets' step, and offsets that are not even refuse it.
  const std::vector<double> offsets = FrameOffsets(image);
  std::vector<size_t> order(offsets.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return offsets[a] < offsets[b]; });
  std::vector<double> positions(offsets.size());
  for (size_t k = 0; k < order.size(); ++k)
    positions[k] = static_cast<double>(image.GetSlicePosition()) + offsets[order[k]];
  const std::string uneven = UnevenSpacing(positions, std::vector<size_t>(offsets.size(), 0));
  if (!uneven.empty()) return ImageDisplayName(image) + ": " + uneven;
  geometry.size = {size[0], size[1], image.GetNumberOfFrames()};
  geometry.direction = image.GetDirection();
  geometry.origin = image.GetOrigin();
  const double lowest = offsets[order.front()];
  for (int axis = 0; axis < 3; ++axis)
    geometry.origin[axis] += geometry.direction[axis * 3 + 2] * lowest;
  geometry.spacing = image.GetSpacing();
  const double step = (offsets[order.back()] - lowest) /
                      static_cast<double>(std::max<size_t>(1, offsets.size() - 1));
  if (std::isfinite(step) && step > 0) geometry.spacing[2] = step;
  const std::string spacing = SpacingProblem(image, geometry.spacing);
  if (!spacing.empty()) return spacing;
  float* buffer = storage(geometry.size);
  if (buffer == nullptr) return kVolumeDoesNotFit;
  std::vector<float*> planes(static_cast<size_t>(geometry.size[2]));
  for (size_t k = 0; k < planes.size(); ++k) planes[order[k]] = buffer + k * plane_size;
  std::string reason;
  if (!FillImagePlanes(image, planes, plane_size, reason)) return kVolumeDoesNotFit;
  if (reason.empty()) return "";
  Log("Unable to Load DicomImage for Multi-frame import");
  return ImageDisplayName(image) + ": " + reason;
}
