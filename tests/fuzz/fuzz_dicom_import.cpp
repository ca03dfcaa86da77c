// Fuzz target: DICOM files read from disk as the import reads them, filed into a directory, and
// every series found assembled into planes (decoding each image with the registered decoders).
// The input holds up to four files, separated by the eight bytes of kSeparator; each is written
// to a file of its own first, since the import reads paths. Images above 2^22 samples are not
// assembled: the target bounds its memory as the fuzzer does its input length.
// What the import bounds, every input is held to by the fuzzer's own limits (scripts/fuzz.sh): an
// input of 8 KB is checked, filed and decoded in well under 10 s, with no allocation above 64 MB
// (its values inflate to 8.3 MB at most; compressed data decodes to 16 MB, or to 100 times its
// bytes, at most) and at most 1 GB resident, the sanitizer's own keeping included.
// Its seeds syntax-* and modality-lut-* (sound files of every transfer syntax) come from `vexa-make-samples --fuzz-seeds`.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/ImportDicomPatient.h"
#include "volume/ImportDicomSeries.h"
#include "volume/ImportDicomStudy.h"
#include "volume/SeriesAssembly.h"

namespace {
constexpr char kSeparator[] = "\xFF\xFE\xFD\xFC" "FILE";
constexpr size_t kSeparatorLength = 8;
constexpr size_t kMaximumFiles = 4;
constexpr uint64_t kMaximumSamples = 1u << 22;

std::vector<std::string> SplitFiles(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> files;
  size_t start = 0;
  while (files.size() + 1 < kMaximumFiles) {
    const size_t at = input.find(std::string(kSeparator, kSeparatorLength), start);
    if (at == std::string::npos) break;
    files.push_back(input.substr(start, at - start));
    start = at + kSeparatorLength;
  }
  files.push_back(input.substr(start));
  return files;
}

bool SmallEnough(ImportDicomSeries& series) {
  for (const auto& image : series.GetChildren()) {
    const auto size = image->GetDimensions();
    const uint64_t samples = static_cast<uint64_t>(size[0]) * static_cast<uint64_t>(size[1]) *
                             static_cast<uint64_t>(image->GetNumberOfFrames() > 0 ? image->GetNumberOfFrames() : 1);
    if (samples > kMaximumSamples) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    // In memory where there is such a folder: every input is written as files first.
    char path[] = "/dev/shm/fuzz_dicom_import.XXXXXX";
    return std::string(mkdtemp(path) != nullptr ? path : "/tmp");
  }();
  const std::vector<std::string> files = SplitFiles(data, size);
  auto directory = std::make_shared<DicomDirectory>();
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = folder + "/" + std::to_string(i) + ".dcm";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(files[i].data(), 1, files[i].size(), out);
      std::fclose(out);
    }
    ReadDicomFile(directory, path);
  }
  for (const auto& patient : directory->GetChildren())
    for (const auto& study : patient->GetChildren())
      for (const auto& series : study->GetChildren()) {
        if (!SmallEnough(*series)) continue;
        series->SortImages();
        const auto images = series->GetChildren();
        std::vector<float> samples;
        const PlaneStorage storage = [&samples](const std::array<int32_t, 3>& extent) -> float* {
          const uint64_t count = static_cast<uint64_t>(extent[0]) * static_cast<uint64_t>(extent[1]) *
                                 static_cast<uint64_t>(extent[2]);
          if (count > kMaximumSamples) return nullptr;
          samples.assign(count, 0.0f);
          return samples.data();
        };
        SeriesGeometry geometry;
        AssemblyNotes notes;
        const std::string refusal = images.size() == 1 && series->IsMultiFrame()
                                        ? AssembleMultiFrameImage(*images.front(), storage, geometry, notes)
                                        : AssembleSeriesPlanes(images, storage, geometry, notes);
        if (refusal.empty() && samples.size() != static_cast<size_t>(geometry.size[0]) *
                                                     static_cast<size_t>(geometry.size[1]) *
                                                     static_cast<size_t>(geometry.size[2]))
          __builtin_trap();  // an offered volume is exactly its planes
      }
  return 0;
}
