// The volume data code on a 512 x 512 x 200 smooth phantom against its anchors, printed as time
// ratios at the end of the run: the histogram build and the block-tree build against ITK's
// minimum/maximum calculator over the same voxels (one plain pass, the least any of them can do;
// target: each within 1.5 times it),
// and the cache file's read against zlib's own inflate of the same compressed bytes into a buffer
// made for it (target: the read within 1.5 times the inflate; the inflate into a buffer used
// again, whose pages are already mapped, is printed for reference). The write is timed once and
// the file size printed.
#include <benchmark/benchmark.h>
#include <itkImportImageFilter.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "core/ParallelFor.h"
#include "phantoms/Phantoms.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/Histogram.h"
#include "volume/VolumeBlockNode.h"

namespace {
constexpr int32_t kWidth = 512, kHeight = 512, kDepth = 200;
const std::string kSetPath = "/tmp/vexa_bench_volume_data.set";

const phantoms::PhantomVolume& Phantom() {
  static const phantoms::PhantomVolume volume = phantoms::SmoothSphere(kWidth, kHeight, kDepth);
  return volume;
}

std::shared_ptr<BasicVolumeTexture> PhantomVolume() {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->name = "phantom";
  volume->dimensions = {kWidth, kHeight, kDepth};
  volume->spacing = {0.7, 0.7, 1.5};
  volume->voxels = Phantom().voxels;
  volume->range = 4096;
  return volume;
}

// The cache file of the phantom, written once (level 9 over 200 MB takes a while).
const std::string& SetFileBytes() {
  static const std::string bytes = [] {
    BasicVolumeTexture::SaveSetFile(kSetPath, PhantomVolume());
    std::ifstream in(kSetPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// Over the volume's value span, which the volume already holds, on every processor.
void HistogramBuild(benchmark::State& state) {
  const std::vector<float>& voxels = Phantom().voxels;
  const auto span = std::minmax_element(voxels.begin(), voxels.end());
  for (auto _ : state) {
    Histogram histogram;
    histogram.BuildOver(*span.first, *span.second, 4096, voxels.data(), voxels.size(), 1, true,
                        ParallelThreads());
    benchmark::DoNotOptimize(histogram.Rows().data());
  }
}

void BlockTreeBuild(benchmark::State& state) {
  const phantoms::PhantomVolume& volume = Phantom();
  for (auto _ : state) {
    VolumeBlockNode root;
    root.BuildRoot(VoxelGrid{volume.voxels.data(), kWidth, kHeight, kDepth},
                   BlockTreeDepth(kWidth, 8), BlockTreeDepth(kHeight, 8),
                   BlockTreeDepth(kDepth, 4));
    benchmark::DoNotOptimize(root.Maximum());
  }
}

void ItkMinimumMaximum(benchmark::State& state) {
  using Importer = itk::ImportImageFilter<float, 3>;
  auto importer = Importer::New();
  Importer::SizeType size;
  size[0] = kWidth;
  size[1] = kHeight;
  size[2] = kDepth;
  Importer::IndexType start;
  start.Fill(0);
  importer->SetRegion(Importer::RegionType(start, size));
  importer->SetImportPointer(const_cast<float*>(Phantom().voxels.data()), Phantom().voxels.size(),
                             false);
  importer->Update();
  for (auto _ : state) {
    auto calculator = itk::MinimumMaximumImageCalculator<itk::Image<float, 3>>::New();
    calculator->SetImage(importer->GetOutput());
    calculator->Compute();
    benchmark::DoNotOptimize(calculator->GetMaximum());
  }
}

void SetFileWrite(benchmark::State& state) {
  const auto volume = PhantomVolume();
  volume->ComputeCacheKey();
  for (auto _ : state) benchmark::DoNotOptimize(BasicVolumeTexture::SaveSetFile(kSetPath, volume));
  state.counters["file_MB"] = static_cast<double>(SetFileBytes().size()) / 1e6;
  state.counters["voxel_MB"] = static_cast<double>(Phantom().voxels.size() * 4) / 1e6;
}

void SetFileRead(benchmark::State& state) {
  SetFileBytes();
  for (auto _ : state) {
    auto volume = std::make_shared<BasicVolumeTexture>();
    if (!BasicVolumeTexture::LoadSetFile(kSetPath, volume))
      state.SkipWithError("the cache file did not load");
    benchmark::DoNotOptimize(volume->voxels.data());
  }
}

// zlib alone: inflate the file's voxel block, into a buffer of its stored size made for each
// block as any reader must (ZlibInflate), or into one buffer used again and again (reference).
void InflateVoxelBlock(benchmark::State& state, bool fresh_buffer) {
  const std::string& bytes = SetFileBytes();
  // The block follows the version, two strings (name "phantom", a 40-digit key), 12 + 96 bytes.
  const std::size_t block = 4 + (8 + 8) + (8 + 41) + 12 + 96;
  int32_t lengths[2];
  std::memcpy(lengths, bytes.data() + block, 8);
  std::vector<uint8_t> reused(static_cast<std::size_t>(lengths[1]));
  for (auto _ : state) {
    std::vector<uint8_t> fresh(fresh_buffer ? reused.size() : 0);
    std::vector<uint8_t>& out = fresh_buffer ? fresh : reused;
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(bytes.data() + block + 8),
                   static_cast<uLong>(lengths[0])) != Z_OK)
      state.SkipWithError("the voxel block did not inflate");
    benchmark::DoNotOptimize(out.data());
  }
}
void ZlibInflate(benchmark::State& state) { InflateVoxelBlock(state, true); }
void ZlibInflateReusedBuffer(benchmark::State& state) { InflateVoxelBlock(state, false); }

BENCHMARK(HistogramBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BlockTreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(ItkMinimumMaximum)->Unit(benchmark::kMillisecond);
BENCHMARK(SetFileWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
// A single run of a few seconds on a busy machine is too noisy for the read's target.
BENCHMARK(SetFileRead)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(ZlibInflateReusedBuffer)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf("\nRatios (time, lower is better; %d x %d x %d smooth phantom):\n", kWidth, kHeight,
                kDepth);
    reporter.PrintTimeRatio("histogram build / ITK minimum-maximum", "HistogramBuild",
                            "ItkMinimumMaximum", 1.5);
    reporter.PrintTimeRatio("block-tree build / ITK minimum-maximum", "BlockTreeBuild",
                            "ItkMinimumMaximum", 1.5);
    reporter.PrintTimeRatio("cache file read / zlib inflate", "SetFileRead", "ZlibInflate", 1.5);
    reporter.PrintTimeRatio("cache file read / zlib inflate, reused buffer", "SetFileRead",
                            "ZlibInflateReusedBuffer", 0);
    reporter.PrintTimeRatio("cache file write / zlib inflate", "SetFileWrite", "ZlibInflate", 0);
    if (!SetFileBytes().empty())
      std::printf("  cache file: %.1f MB for %.1f MB of voxels\n", SetFileBytes().size() / 1e6,
                  Phantom().voxels.size() * 4 / 1e6);
    std::remove(kSetPath.c_str());
  });
}
