// Import of a generated 200-slice 512 x 512 16-bit CT-like series, in MB/s of DICOM files read:
// the program's import (walk, file, assemble, copy in, cache write) beside ITK's ImageSeriesReader
// over GDCM and a bare loop of DCMTK DicomImage over the same files, all in this run; then the
// reload from the cache the import wrote. Target: faster than the ITK reader. The ratio against
// the bare DCMTK loop is printed without a target: that loop builds no volume, cache key or cache.
// The peak resident memory after the import is printed too.
//   VEXA_BENCH_SLICES and VEXA_BENCH_SIZE change the series (default 200 and 512).
// Then one big deflated 16-bit image, nearly constant as a scanned film's margins are (512 KB on
// disk at 16384 x 16384): the import of the file into its float volume (structure check, read,
// volume) beside DCMTK's own read of it (load, inflate, the pixel data's words), in time. Target:
// at most 2.6 times DCMTK's read, what the library's read and its decoder cost together (1.5 to
// 1.7 times the read at 16384) plus the first write of the float volume (0.9 times): the import as
// fast as the library's own decoding into a volume. The import does all the read does, inflates
// the stream once more in its structure check (0.2 times) and writes the volume, twice the size of
// the words, into memory written for the first time (costly on a virtual machine): 2.0 to 2.1
// times. While the decoder's copy of the image stood between the two, 3.1 to 3.3 times.
// Peak resident memory during the import is printed beside it.
//   VEXA_BENCH_DEFLATED_SIDE changes the image's side (default 8192; the case is 16384).
// Then 100 slices of the CT-like series coded in RLE by the library's encoder: their import (read,
// RLE decoding, volume) in time, without a target: the time of the import's RLE decoder.
#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImageSeriesReader.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "core/FileHelpers.h"
#include "dicom_samples/SyntheticDicom.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/DicomRegistrations.h"
#include "volume/ImportDicomSeries.h"
#include "volume/SeriesSet.h"

namespace {
const std::string kSeries = "1.2.826.0.1.3680043.9.7003.1.1";

int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// A new folder under the system's temporary folder, removed with all it holds when this goes.
struct TemporaryFolder {
  const std::string path;

  explicit TemporaryFolder(const std::string& prefix)
      : path((std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device()()))).string()) {
    std::filesystem::create_directories(path);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The generated series in a temporary base folder (also the working directory), written once.
struct Sample {
  TemporaryFolder base{"vexa-bench-import-"};
  std::string folder = base.path + "/Scans";
  std::vector<std::string> files;
  int64_t bytes = 0;

  Sample() {
    std::filesystem::create_directories(base.path + "/Images");
    if (!WriteCtLikeSeries(folder, "1.2.826.0.1.3680043.9.7003.1", kSeries, FromEnvironment("VEXA_BENCH_SLICES", 200),
                           FromEnvironment("VEXA_BENCH_SIZE", 512)))
      std::fprintf(stderr, "the series could not be written below %s\n", folder.c_str());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) {
        files.push_back(entry.path().string());
        bytes += static_cast<int64_t>(entry.file_size());
      }
    std::filesystem::current_path(base.path);
    GetWorkingDirectory();  // the base folder, for the cache path
  }
};

Sample& TheSample() {
  static Sample sample;
  return sample;
}

double PeakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

void OwnImport(benchmark::State& state) {
  Sample& sample = TheSample();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(SeriesCachePath(kSeries));
    auto volume = std::make_shared<SeriesSet>();
    state.ResumeTiming();
    if (!volume->Load(sample.folder, kSeries)) state.SkipWithError("the import failed");
    benchmark::DoNotOptimize(volume->voxels.data());
  }
  state.SetBytesProcessed(state.iterations() * sample.bytes);
  state.counters["peak_MB"] = PeakResidentMegabytes();
}

void CachedReload(benchmark::State& state) {
  Sample& sample = TheSample();
  if (!std::filesystem::exists(SeriesCachePath(kSeries))) std::make_shared<SeriesSet>()->Load(sample.folder, kSeries);
  for (auto _ : state) {
    auto volume = std::make_shared<SeriesSet>();
    if (!volume->Load(sample.folder, kSeries)) state.SkipWithError("the reload failed");
    benchmark::DoNotOptimize(volume->voxels.data());
  }
  state.SetBytesProcessed(state.iterations() * sample.bytes);
}

void ItkSeriesReader(benchmark::State& state) {
  Sample& sample = TheSample();
  using Image = itk::Image<float, 3>;
  for (auto _ : state) {
    auto names = itk::GDCMSeriesFileNames::New();
    names->SetRecursive(true);
    names->SetDirectory(sample.folder);
    auto reader = itk::ImageSeriesReader<Image>::New();
    reader->SetImageIO(itk::GDCMImageIO::New());
    reader->SetFileNames(names->GetFileNames(kSeries));
    reader->Update();
    benchmark::DoNotOptimize(reader->GetOutput()->GetBufferPointer());
  }
  state.SetBytesProcessed(state.iterations() * sample.bytes);
}

void DcmtkDicomImageLoop(benchmark::State& state) {
  Sample& sample = TheSample();
  RegisterDicomExtensions();
  for (auto _ : state) {
    for (const std::string& path : sample.files) {
      DcmFileFormat file;
      if (file.loadFile(path.c_str()).bad()) state.SkipWithError(path.c_str());
      DicomImage image(&file, EXS_Unknown, 0UL, 0UL, 0UL);
      benchmark::DoNotOptimize(image.getInterData());
    }
  }
  state.SetBytesProcessed(state.iterations() * sample.bytes);
}

// One deflated 16-bit image of side x side, written once into its own temporary folder.
struct DeflatedImage {
  static constexpr const char* kSeriesUid = "1.2.826.0.1.3680043.9.7003.2.1";
  TemporaryFolder folder{"vexa-bench-deflated-"};
  std::string path = folder.path + "/image.dcm";

  DeflatedImage() {
    const auto side = static_cast<uint16_t>(std::min(FromEnvironment("VEXA_BENCH_DEFLATED_SIDE", 8192), 65535));
    SliceSpec spec;
    spec.seriesUid = kSeriesUid;
    spec.sopUid = std::string(kSeriesUid) + ".1";
    spec.rescaleIntercept = "-1024";
    const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
    dataset->putAndInsertUint16(DCM_Rows, side);
    dataset->putAndInsertUint16(DCM_Columns, side);
    // Air at 1000 over a first row that climbs through the stored range.
    std::vector<Uint16> words(size_t{side} * side, 1000);
    for (size_t i = 0; i < side; ++i) words[i] = static_cast<Uint16>(i * 4 % 4096);
    dataset->putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    if (!WriteDicomFile(path, *dataset, EXS_DeflatedLittleEndianExplicit))
      std::fprintf(stderr, "the deflated image could not be written to %s\n", path.c_str());
  }
};

DeflatedImage& TheDeflatedImage() {
  static DeflatedImage image;
  return image;
}

// The peak resident memory from here on (the kernel's mark set back to what is resident now).
void ResetPeakResidentMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void DeflatedImageImport(benchmark::State& state) {
  const DeflatedImage& image = TheDeflatedImage();
  double peak = 0;
  for (auto _ : state) {
    ResetPeakResidentMemory();
    auto directory = std::make_shared<DicomDirectory>();
    if (!ReadDicomFile(directory, image.path).empty()) state.SkipWithError("the file was not filed");
    const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(DeflatedImage::kSeriesUid);
    const FloatVolume::Pointer volume = series ? series->LoadVolume() : nullptr;
    if (!volume) state.SkipWithError("the image gave no volume");
    else benchmark::DoNotOptimize(volume->GetBufferPointer());
    peak = std::max(peak, PeakResidentMegabytes());
  }
  state.counters["peak_MB"] = peak;
}

void DcmtkDeflatedRead(benchmark::State& state) {
  const DeflatedImage& image = TheDeflatedImage();
  for (auto _ : state) {
    DcmFileFormat file;
    const Uint16* words = nullptr;
    if (file.loadFile(image.path.c_str()).bad() ||
        file.getDataset()->findAndGetUint16Array(DCM_PixelData, words).bad())
      state.SkipWithError("DCMTK could not read the image");
    benchmark::DoNotOptimize(words);
  }
}

// 100 CT-like slices of VEXA_BENCH_SIZE, RLE-coded, written once into their own temporary folder.
struct RleSeries {
  static constexpr const char* kSeriesUid = "1.2.826.0.1.3680043.9.7003.3.1";
  static constexpr int kSlices = 100;
  TemporaryFolder folder{"vexa-bench-rle-"};

  RleSeries() {
    const int size = FromEnvironment("VEXA_BENCH_SIZE", 512);
    for (int i = 0; i < kSlices; ++i) {
      SliceSpec spec;
      spec.seriesUid = kSeriesUid;
      spec.sopUid = std::string(kSeriesUid) + "." + std::to_string(i + 1);
      spec.instanceNumber = std::to_string(i + 1);
      spec.position = "-80\\-80\\" + std::to_string(i * 2.5);
      spec.columns = spec.rows = static_cast<uint16_t>(size);
      spec.bitsStored = 12;
      spec.isSigned = true;
      spec.rescaleIntercept = "-1024";
      spec.values = CtLikeSlice(size, i, kSlices);
      if (!WriteRleFile(folder.path + "/" + std::to_string(i) + ".dcm", spec))
        std::fprintf(stderr, "the RLE series could not be written to %s\n", folder.path.c_str());
    }
  }
};

void RleSeriesImport(benchmark::State& state) {
  static const RleSeries series_files;
  for (auto _ : state) {
    auto directory = std::make_shared<DicomDirectory>();
    ImportDicomFolder(directory, series_files.folder.path, nullptr);
    const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(RleSeries::kSeriesUid);
    const FloatVolume::Pointer volume = series ? series->LoadVolume() : nullptr;
    if (!volume) state.SkipWithError("the RLE series gave no volume");
    else benchmark::DoNotOptimize(volume->GetBufferPointer());
  }
}

BENCHMARK(OwnImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ItkSeriesReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DcmtkDicomImageLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CachedReload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DeflatedImageImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DcmtkDeflatedRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RleSeriesImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf("\nRatios:\n");
    reporter.PrintRatio("import / ITK ImageSeriesReader (GDCM)", "OwnImport/iterations:3/real_time",
                        "ItkSeriesReader/iterations:3/real_time", 1.0);
    reporter.PrintRatio("import / bare DCMTK DicomImage loop", "OwnImport/iterations:3/real_time",
                        "DcmtkDicomImageLoop/iterations:3/real_time", 0);
    reporter.PrintRatio("cached reload / first import", "CachedReload/iterations:3/real_time",
                        "OwnImport/iterations:3/real_time", 0);
    reporter.PrintTimeRatio("deflated image: import / DCMTK's read", "DeflatedImageImport", "DcmtkDeflatedRead", 2.6);
    reporter.PrintTime("RLE series of 100 slices: import", "RleSeriesImport");
  });
}
