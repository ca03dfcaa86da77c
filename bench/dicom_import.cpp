// Import of a generated 200-slice 512 x 512 16-bit CT-like series, in MB/s of DICOM files read:
// the program's import (walk, file, assemble, copy in, cache write) beside ITK's ImageSeriesReader
// over GDCM and a bare loop of DCMTK DicomImage over the same files, all in this run; then the
// reload from the cache the import wrote. Target: faster than the ITK reader. The ratio against
// the bare DCMTK loop is printed without a target: that loop builds no volume, cache key or cache.
// The peak resident memory after the import is printed too.
//   VEXA_BENCH_SLICES and VEXA_BENCH_SIZE change the series (default 200 and 512).
#include <benchmark/benchmark.h>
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
#include "volume/DicomRegistrations.h"
#include "volume/SeriesSet.h"

namespace {
const std::string kSeries = "1.2.826.0.1.3680043.9.7003.1.1";

int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// The generated series in a temporary base folder (also the working directory), written once.
struct Sample {
  std::string base, folder;
  std::vector<std::string> files;
  int64_t bytes = 0;

  Sample() {
    base = (std::filesystem::temp_directory_path() / ("vexa-bench-import-" + std::to_string(std::random_device()()))).string();
    folder = base + "/Scans";
    std::filesystem::create_directories(base + "/Images");
    if (!WriteCtLikeSeries(folder, "1.2.826.0.1.3680043.9.7003.1", kSeries, FromEnvironment("VEXA_BENCH_SLICES", 200),
                           FromEnvironment("VEXA_BENCH_SIZE", 512)))
      std::fprintf(stderr, "the series could not be written below %s\n", folder.c_str());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) {
        files.push_back(entry.path().string());
        bytes += static_cast<int64_t>(entry.file_size());
      }
    std::filesystem::current_path(base);
    GetWorkingDirectory();  // the base folder, for the cache path
  }
  ~Sample() {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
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

BENCHMARK(OwnImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ItkSeriesReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DcmtkDicomImageLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CachedReload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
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
  });
}
