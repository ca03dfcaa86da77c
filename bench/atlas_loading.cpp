// Opening body area 5 of a generated atlas of realistic size (120 slices, 300 structures a slice,
// about 20 MB of records): descrambling, inflating, reading the records and making their fills,
// against a bare zlib inflate of the same compressed bytes in the same run. Target: the whole
// load within 3 times the inflate's time (a ratio of 1/3 or more).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlasgen/AtlasWriter.h"
#include "core/Encryptor.h"
#include "core/FileHelpers.h"

namespace {

struct GeneratedAtlas {
  std::string folder;
  std::vector<uint8_t> compressed;  // the outline file's zlib stream, descrambled
  uLongf inflatedSize = 0;

  GeneratedAtlas() {
    folder = (std::filesystem::temp_directory_path() /
              ("vexa-bench-atlas-" + std::to_string(std::random_device()())))
                 .string();
    atlasgen::Geometry geometry;  // area 5, slices 1 to 120
    atlasgen::WriteAtlas(folder, geometry, 300);
    std::filesystem::current_path(folder);
    GetWorkingDirectory();
    std::vector<uint8_t> file = ReadFileBytes(folder + "/Viewer/Zodu/B5.zip.tiny");
    compressed.assign(file.begin() + kStreamHeaderSize, file.end());
    Encryptor::ResetKeystream();
    Encryptor::Decrypt(compressed.data(), static_cast<int32_t>(compressed.size()));
    std::vector<uint8_t> out(compressed.size() * 8);
    inflatedSize = out.size();
    uncompress(out.data(), &inflatedSize, compressed.data(), compressed.size());
  }
  ~GeneratedAtlas() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

GeneratedAtlas& Atlas() {
  static GeneratedAtlas atlas;
  return atlas;
}

void OpenBodyArea(benchmark::State& state) {
  GeneratedAtlas& atlas = Atlas();
  auto settings = std::make_shared<CurrentDrawSettings>();
  for (auto _ : state) {
    auto area = std::make_unique<BodyArea>();
    area->Load(5, settings);
    if (area->SliceRecords.size() != 120) state.SkipWithError("the generated area did not load");
    benchmark::DoNotOptimize(area->SliceRecords.data());
    state.PauseTiming();  // closing the area is not part of opening it
    area.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * atlas.inflatedSize));
}
BENCHMARK(OpenBodyArea)->Unit(benchmark::kMillisecond);

void ZlibInflate(benchmark::State& state) {
  GeneratedAtlas& atlas = Atlas();
  std::vector<uint8_t> out(atlas.inflatedSize);
  for (auto _ : state) {
    uLongf length = out.size();
    if (uncompress(out.data(), &length, atlas.compressed.data(), atlas.compressed.size()) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * atlas.inflatedSize));
}
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(
      argc, argv, &reporter,
      [] {
        std::printf("Generated atlas: %.1f MB of outline records in %.1f MB compressed\n",
                    Atlas().inflatedSize / 1e6, Atlas().compressed.size() / 1e6);
      },
      [&] {
        std::printf("\nRatios:\n");
        reporter.PrintRatio("body area 5 opened / bare zlib inflate", "OpenBodyArea", "ZlibInflate",
                            1.0 / 3);
      });
}
