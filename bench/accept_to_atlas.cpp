// The time a user waits after Accept: from the agreement's answer to the first finished frame with
// body area 5's atlas, on the demo data as ./run.sh makes it (the sample series, the template scan,
// the generated atlas with its element file and saved scene), in a fresh folder, with software
// OpenGL at 1280 x 1024 (run under scripts/with-xvfb.sh, as scripts/bench.sh does):
//   AcceptToAtlasFrame     Accept (the area, its scan and the saved scene opened) and one frame;
//                          once per process, as a user meets it (the series is imported then)
//   BareReadsAndInflates   the anchor: every file that start reads, read whole, and the outline
//                          file, the element file and the set files deciphered and inflated with
//                          zlib alone into buffers of their size; nothing parsed or built
// Printed as a time ratio without a target, so that a slower start shows.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "ProgramWindow.h"
#include "RatioReporter.h"
#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlasgen/AtlasWriter.h"
#include "core/AesCipher.h"
#include "core/DataKeys.h"
#include "core/Encryptor.h"
#include "core/FileHelpers.h"
#include "gui/MessageBoxForm.h"
#include "gui/SharedFonts.h"
#include "gui/WindowState.h"
#include "platform/ChildProcess.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "viewer/shell/RenderFrame.h"

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
namespace fs = std::filesystem;

// The demo data in a fresh base folder, made once and removed at the end of the run.
struct DemoData {
  std::string base;
  bool made = false;

  DemoData() {
    base = (fs::temp_directory_path() / ("vexa-bench-accept-" + std::to_string(std::random_device()())))
               .string();
    fs::create_directories(base + "/Images");
    const platform::ChildResult samples =
        platform::RunChild({VEXA_MAKE_SAMPLES, base + "/Viewer/Scans/Samples", base});
    if (!samples.started || samples.exit_status != 0) return;
    atlasgen::WriteAtlas(base, atlasgen::Geometry{}, 300);
    fs::current_path(base);
    GetWorkingDirectory();
    made = true;
  }
  ~DemoData() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};

DemoData& Demo() {
  static DemoData demo;
  return demo;
}

// The files the start reads: the atlas folder, the scan descriptions and template scan, and the
// CT series the area's description names (the other sample series are never opened).
std::vector<fs::path> StartFiles() {
  std::vector<fs::path> files;
  const fs::path viewer = fs::path(Demo().base) / "Viewer";
  const fs::path samples = viewer / "Scans" / "Samples";
  for (const auto& entry : fs::recursive_directory_iterator(viewer)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& path = entry.path();
    const std::string relative = path.lexically_relative(samples).string();
    if (relative.rfind("..", 0) != 0 && relative.rfind("ct/", 0) != 0) continue;
    files.push_back(path);
  }
  return files;
}

// Inflates a whole zlib stream into a buffer that grows as needed; the bytes it made.
size_t InflateAll(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(length);
  if (out.size() < length * 4) out.resize(length * 4);
  int result = Z_OK;
  while (result == Z_OK) {
    if (stream.total_out == out.size()) out.resize(out.size() * 2);
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    result = inflate(&stream, Z_NO_FLUSH);
  }
  const size_t made = stream.total_out;
  inflateEnd(&stream);
  return result == Z_STREAM_END ? made : 0;
}

uint32_t UInt32At(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// A set file's voxel block, inflated: it follows the version, two strings (each two 4-byte
// lengths and the text with its terminator), the dimensions and four vectors of three doubles.
size_t InflateSetFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  size_t offset = 4;
  for (int text = 0; text < 2; ++text) offset += 8 + UInt32At(bytes, offset);
  offset += 12 + 96;
  const uint32_t compressed = UInt32At(bytes, offset), inflated = UInt32At(bytes, offset + 4);
  offset += 8;
  if (offset + compressed > bytes.size()) return 0;
  out.resize(inflated);
  uLongf length = inflated;
  return uncompress(out.data(), &length, bytes.data() + offset, compressed) == Z_OK ? length : 0;
}

// Reads and, where the file is compressed, deciphers and inflates it; the bytes it came to, 0 when
// a compressed file did not inflate.
size_t ReadAndInflate(const fs::path& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path.string());
  std::vector<uint8_t> out;
  const std::string name = path.filename().string();
  if (name == "B5.zip.tiny" && bytes.size() > kStreamHeaderSize) {
    Encryptor::ResetKeystream();
    Encryptor::Decrypt(bytes.data() + kStreamHeaderSize,
                       static_cast<int32_t>(bytes.size() - kStreamHeaderSize));
    return InflateAll(bytes.data() + kStreamHeaderSize, bytes.size() - kStreamHeaderSize, out);
  }
  if (name == "Z5.zip.tiny") {
    const AesCipher cipher(ElementKeyText(), ElementChainingText(), AesCipher::kChained);
    if (!cipher.DecryptBuffer(bytes, bytes) || bytes.size() < 8) return 0;
    out.resize(UInt32At(bytes, 4));
    uLongf length = out.size();
    return uncompress(out.data(), &length, bytes.data() + 8, UInt32At(bytes, 0)) == Z_OK ? length : 0;
  }
  if (path.extension() == ".tiny") return InflateSetFile(bytes, out);
  return bytes.size();
}

// The window, fonts and document of the program, made once; null when there is no display.
GLDocument* Program() {
  static GLDocument* const document = []() -> GLDocument* {
    if (!Demo().made) return nullptr;
    return OpenProgramWindow(kWidth, kHeight);
  }();
  return document;
}

void AcceptToAtlasFrame(benchmark::State& state) {
  GLDocument* document = Program();
  if (document == nullptr)
    return state.SkipWithError("no demo data or no display: run under scripts/with-xvfb.sh");
  RenderFrame();  // the agreement's frame, as the user sees it before answering
  glFinish();
  for (auto _ : state) {
    document->OnAgreementAnswer(static_cast<int>(MessageBoxResult::Accept));
    RenderFrame();
    glFinish();
  }
  const Scene* dazo = document->SceneOrNull();
  if (dazo == nullptr || dazo->CurrentBodyArea() == nullptr ||
      dazo->CurrentBodyArea()->SliceRecords.empty())
    state.SkipWithError("body area 5 did not open");
}

void BareReadsAndInflates(benchmark::State& state) {
  if (!Demo().made) return state.SkipWithError("the demo data could not be made");
  const std::vector<fs::path> files = StartFiles();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const fs::path& file : files) {
      const size_t made = ReadAndInflate(file);
      if (made == 0) return state.SkipWithError((file.string() + " did not read or inflate").c_str());
      bytes += made;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(AcceptToAtlasFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BareReadsAndInflates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf(
        "\nAgainst the bare reads and inflates of the same files (time, lower is better):\n");
    reporter.PrintTimeRatio("Accept to first atlas frame / reads+inflates", "AcceptToAtlasFrame",
                            "BareReadsAndInflates", 0);
  });
}
