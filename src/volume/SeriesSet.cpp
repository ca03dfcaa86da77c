#include "volume/SeriesSet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include <itkImage.h>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ParallelFor.h"
#include "core/Paths.h"
#include "core/PrintableText.h"
#include "core/SHA1.h"
#include "core/StringHelpers.h"
#include "core/VolumeLimits.h"
#include "gui/BusyScreen.h"
#include "gui/MessageBoxForm.h"
#include "platform/MemoryAdvice.h"
#include "platform/Windows1252.h"
#include "volume/AssemblyNotes.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/GLFormats.h"
#include "volume/ScanDescriptionFiles.h"

namespace {
constexpr int32_t kLuminance16Float = 34846;  // GL_LUMINANCE16F: holds values outside 0..1
constexpr double kByteScale = 255.0;

std::string CacheFileName(const std::string& uid) { return "Series." + Sha1Hex(uid) + ".set"; }
}  // namespace

SeriesSet::SeriesSet() { value_unit = static_cast<float>(kByteScale); }

namespace {
constexpr auto kProgressPeriod = std::chrono::milliseconds(100);

// Shows on the busy screen how far a long import has come, a few times a second, and lets the
// window's messages through meanwhile, so that a close stops the import within a moment.
DicomImportWatch ImportWatch(BusyScreen& busy) {
  auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now() +
                                                                       kProgressPeriod);
  return [&busy, next](const DicomImportProgress& progress) {
    const auto now = std::chrono::steady_clock::now();
    if (now < *next) return true;
    *next = now + kProgressPeriod;
    return busy.ShowProgress(progress.walking
                                 ? FormatString("Loading Scans... %d files found", progress.found)
                                 : FormatString("Loading Scans... %d of %d files read", progress.read,
                                                progress.found));
  };
}
}  // namespace

std::string SeriesCachePath(const std::string& uid) { return BaseFolder() + "/Images/" + CacheFileName(uid); }

bool SeriesSet::Load(const std::string& folder, const std::string& identifier) {
  long long number = 0;
  if (identifier.size() < 3 && std::sscanf(identifier.c_str(), "%lld", &number) == 1) {
    const int32_t scan = ToInt(identifier);
    const std::string uid = ReadSeriesInstanceUid(scan);
    if (uid.empty()) return false;
    if (!Load(folder, uid)) return false;
    ReadSliceThicknesses(*this, scan);
    return true;
  }
  const std::shared_ptr<BasicVolumeTexture> self = shared_from_this();
  bool loaded = LoadSetFile(JoinPath(folder, CacheFileName(identifier)), self);
  if (!loaded && LoadSetFile(SeriesCachePath(identifier), self)) {
    Log("Loaded the series from a set file");
    loaded = true;
  }
  if (loaded) {
    ScopedLock hold(Lock());
    WindowOwnRange();
  }
  if (!loaded && !LoadFromDicom(folder, identifier)) return false;
  name = "Series";
  ComputeCacheKey();
  return true;
}

bool SeriesSet::LoadFromDicom(const std::string& folder, const std::string& uid) {
  auto directory = std::make_shared<DicomDirectory>();
  BusyScreen& busy = GetLoadingScreen();
  busy.SetStatus(4, "Loading Scans...", "  SeriesSet::Load");
  // Files that begin as DICOM but cannot be read may be the wanted series; the folder's other
  // files (scan descriptions, notes) and repeated objects are no loss.
  int unreadable = 0;
  std::string first_unreadable;
  const auto skipped = [&](const std::string& path, const std::string& reason) {
    if (reason == "not a DICOM file" || reason.rfind(kRepeatedObjectReason, 0) == 0) return;
    if (unreadable++ > 0) return;
    const bool inside = path.compare(0, folder.size(), folder) == 0;
    first_unreadable = PrintableText(inside ? path.substr(folder.size()) : path) + ": " + reason;
  };
  const DicomImportCounts counts = ImportDicomFolder(directory, folder, skipped, ImportWatch(busy));
  Log(FormatString("Filed %d DICOM files, skipped %d, passed over %d hidden entries", counts.filed,
                   counts.skipped, counts.hidden));
  if (counts.stopped) {
    Log("The import was stopped: the program is ending");
    busy.Finish();
    return false;
  }
  busy.Pump();

  const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(uid);
  if (!series) {
    // The user learns why the folder's DICOM files could not be read, not only what is missing.
    std::string message = "There was no Series matching the requested Series Instance UID found in: " + folder;
    if (unreadable == 1) message += "\nA DICOM file there could not be read: " + first_unreadable;
    if (unreadable > 1)
      message += FormatString("\n%d DICOM files there could not be read, the first: %s", unreadable,
                              first_unreadable.c_str());
    ShowMessageBox(message, "File Not Found");
    busy.Finish();
    return false;
  }
  // The volume is assembled in the buffer that becomes the voxels: a CT series is 200 MB, whose
  // first touch costs more with small pages than the whole decoding does.
  std::vector<float> samples;
  std::string refusal;
  AssemblyNotes notes;
  FloatVolume::Pointer image;
  try {
    image = series->LoadVolume(
        [&samples](size_t count) {
          samples.reserve(count);
          platform::AdviseHugePages(samples.data(), count * sizeof(float));
          samples.resize(count);
          return samples.data();
        },
        &refusal, &notes);
    if (image) TakeImageData(uid, *image, std::move(samples));
  } catch (const std::bad_alloc&) {
    // What the assembly had made is let go first: the message box needs memory of its own.
    image = nullptr;
    std::vector<float>().swap(samples);
    refusal = kVolumeDoesNotFit;
  }
  busy.Pump();
  if (!image) {
    // The reason comes first: it tells the user what to mend in the series.
    ShowMessageBox(
        "Unable to load selected volume: " + refusal +
            ". Make sure the images are a properly formatted and aligned dicom image series.",
        "Error");
    busy.Finish();
    return false;
  }
  // The volume is shown, and the user told what in it differs from the scan as acquired; the box
  // draws the program's byte text, in which the degree sign is one byte.
  if (NotesForTheMessageBox(notes))
    ShowMessageBox(platform::Utf8ToWindows1252("The selected volume was loaded: " +
                                               JoinAtMost(NoteTexts(notes), 3, "; ") + "."),
                   "Series");
  if (!SaveSetFile(SeriesCachePath(uid), shared_from_this())) Log("Unable to save the series to a set file");
  busy.Finish();
  return true;
}

void SeriesSet::WindowOwnRange() {
  // Voxels stay value / 255. A series whose values leave 0..255 spans its own range instead of
  // 0..1, so that its first window shows it whole instead of saturated. The threshold starts at
  // the span's low end, hiding nothing but it: at 1.0 it hid every voxel of an 8-bit series and
  // the air, fat and lung of a CT.
  const bool own = minimum < 0 || maximum > kByteScale;
  const float low = own ? static_cast<float>(minimum / kByteScale) : 0.0f;
  const float high = own ? static_cast<float>(maximum / kByteScale) : 1.0f;
  SetValueSpan(low, high);
  SetWindowMinimum(low);
  SetWindowMaximum(high);
  scan_threshold = low;
}

bool SeriesSet::SetImageData(const std::string& series_name, const FloatVolume& image) {
  return TakeImageData(series_name, image, {});
}

bool SeriesSet::TakeImageData(const std::string& series_name, const FloatVolume& image, std::vector<float> samples) {
  const FloatVolume::SizeType size = image.GetLargestPossibleRegion().GetSize();
  const size_t count = size[0] * size[1] * size[2];
  const float* values = image.GetBufferPointer();
  if (samples.data() != values || samples.size() != count) samples.assign(values, values + count);
  // The range and the scaling run in pieces on several threads: a CT series has 50 million voxels.
  constexpr size_t kPiece = 1 << 20;
  const size_t pieces = (count + kPiece - 1) / kPiece;
  std::vector<std::pair<float, float>> ranges(pieces);
  ParallelFor(pieces, [&](size_t p) {
    const auto begin = samples.begin() + static_cast<long>(p * kPiece);
    const auto end = samples.begin() + static_cast<long>(std::min(count, (p + 1) * kPiece));
    const auto [low, high] = std::minmax_element(begin, end);
    ranges[p] = {*low, *high};
    std::transform(begin, end, begin, [](float v) { return static_cast<float>(static_cast<double>(v) / kByteScale); });
  });
  double lowest = 0, highest = 0;
  for (size_t p = 0; p < pieces; ++p) {
    lowest = p == 0 ? ranges[p].first : std::min<double>(lowest, ranges[p].first);
    highest = p == 0 ? ranges[p].second : std::max<double>(highest, ranges[p].second);
  }

  ScopedLock hold(Lock());
  name = series_name;
  pixel_type = glformat::kFloat;
  pixel_format = glformat::kLuminance;
  if (lowest >= 0 && highest <= kByteScale) {
    internal_format = glformat::kLuminance8;
    range = 256;
    minimum = 0.0;
    maximum = kByteScale;
  } else {
    // An 8-bit texture would clamp these voxels to 0..1 and show the series white.
    internal_format = kLuminance16Float;
    range = static_cast<int32_t>(std::min(65536.0, std::ceil(highest - lowest) + 1));
    minimum = lowest;
    maximum = highest;
  }
  WindowOwnRange();
  const FloatVolume::SpacingType& image_spacing = image.GetSpacing();
  spacing = {image_spacing[0], image_spacing[1], image_spacing[2]};
  dimensions = {static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]), static_cast<int32_t>(size[2])};
  voxels.swap(samples);
  cache_key.clear();
  ComputeCacheKey();
  return true;
}
