// Scan volumes on the graphics card with software OpenGL (Mesa's llvmpipe; run under
// scripts/with-xvfb.sh, as scripts/bench.sh does), each printed beside the 16 ms frame budget:
//   VolumeUpload/RawTexImage3D  512 x 512 x 200 float voxels: the volume's whole upload (3D
//   texture,
//                               block tree, histogram, block list, transfer texture) against the
//                               anchor, a bare glTexImage3D of the same voxels
//   UploadPairs                 the same two, one right after the other, 9 times: the median of
//                               the pairs' ratios
//   SliceFrame/N                a 1280 x 1024 frame with the axial, coronal and sagittal slice of
//                               N volumes (256 x 256 x 200), each in its third of the window,
//                               through the volumes' programs as the program draws them; anchor:
//                               RawSliceFrame, the same quads with the texture bound by hand
//   Volume3DFrame/N             the same frame with the view-aligned 3D slices of N volumes (bound
//                               once per triangle per volume when N > 1)
//   Slices3DPerspective         the 3D slices of one 512 x 512 x 200 volume through the 3D view's
//                               perspective, the volume centred before a camera on the +z axis;
//                               anchor: RayCastPerspective, the ray caster's full frame of the
//                               same volume and camera (target: the slices no slower)
// Real time per iteration, each iteration finished with glFinish. Reported, not asserted.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "gui/GLNesting.h"
#include "gui/Projection.h"
#include "phantoms/Phantoms.h"
#include "viewer/shell/InitializeApplication.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/RayCastView.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

bool Window() {
  static const bool made = [] {
    if (!GL::CreateGLWindow("Tarvello Vexa", kWidth, kHeight, 32, MainWindowProc)) return false;
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    ResetShaderList();
    return true;
  }();
  return made;
}

const phantoms::PhantomVolume& Phantom(int width, int height, int depth) {
  static std::vector<std::unique_ptr<phantoms::PhantomVolume>> made;
  for (const auto& p : made)
    if (p->width == width && p->height == height && p->depth == depth) return *p;
  made.push_back(
      std::make_unique<phantoms::PhantomVolume>(phantoms::SmoothSphere(width, height, depth)));
  return *made.back();
}

std::shared_ptr<BasicVolumeTexture> VolumeOf(const phantoms::PhantomVolume& p) {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {p.width, p.height, p.depth};
  volume->spacing = {0.8, 0.8, 1.0};
  volume->voxels = p.voxels;
  volume->range = 4096;
  return volume;
}

void Budget(benchmark::State& state) { state.counters["budget_ms"] = 16; }

void VolumeUpload(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  const phantoms::PhantomVolume& p = Phantom(512, 512, 200);
  for (auto _ : state) {
    state.PauseTiming();
    auto volume = VolumeOf(p);
    state.ResumeTiming();
    if (!volume->Upload()) return state.SkipWithError("the upload failed");
    glFinish();
    state.PauseTiming();
    volume.reset();
    state.ResumeTiming();
  }
  Budget(state);
}

// The anchor's work: a new 3D texture of the voxels, finished. Returns the texture to delete.
GLuint BareTexImage3D(const phantoms::PhantomVolume& p) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_3D, id);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE16, p.width, p.height, p.depth, 0, GL_LUMINANCE,
               GL_FLOAT, p.voxels.data());
  glFinish();
  return id;
}

void RawTexImage3D(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  const phantoms::PhantomVolume& p = Phantom(512, 512, 200);
  for (auto _ : state) {
    const GLuint id = BareTexImage3D(p);
    state.PauseTiming();
    glDeleteTextures(1, &id);
    state.ResumeTiming();
  }
  Budget(state);
}

// The upload and the bare glTexImage3D one right after the other, kUploadPairs times: the median
// of the pairs' ratios swings far less with the shared machine's load than two means taken
// seconds apart.
constexpr int kUploadPairs = 9;
double g_upload_pair_median = 0;

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void UploadPairs(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  const phantoms::PhantomVolume& p = Phantom(512, 512, 200);
  for (auto _ : state) {
    std::vector<double> ratios;
    for (int pair = 0; pair < kUploadPairs; ++pair) {
      auto volume = VolumeOf(p);
      bool uploaded = false;
      const double ours = SecondsOf([&] {
        uploaded = volume->Upload();
        glFinish();
      });
      if (!uploaded) return state.SkipWithError("the upload failed");
      volume.reset();
      GLuint id = 0;
      const double bare = SecondsOf([&] { id = BareTexImage3D(p); });
      glDeleteTextures(1, &id);
      ratios.push_back(ours / bare);
    }
    std::nth_element(ratios.begin(), ratios.begin() + kUploadPairs / 2, ratios.end());
    g_upload_pair_median = ratios[kUploadPairs / 2];
  }
  state.counters["median_ratio"] = g_upload_pair_median;
}

// N volumes of the frame benchmarks, uploaded once.
std::shared_ptr<VolumeTexture> SetOf(int count) {
  auto set = VolumeTexture::Create();
  for (int i = 0; i < count; ++i) set->AddVolume(VolumeOf(Phantom(256, 256, 200)));
  set->ShowVolumes();
  return set;
}

void Begin2D(int third) {
  glViewport(third * kWidth / 3, 0, kWidth / 3, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth / 3, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void SliceFrame(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  auto set = SetOf(static_cast<int>(state.range(0)));
  const SliceRect rect{0, 1, 0, 1, 0, 0, kWidth / 3.0, kHeight};
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Begin2D(0);
    set->DrawAxial(0.5, 0.5, rect);
    Begin2D(1);
    set->DrawCoronal(0.5, 0.5, rect);
    Begin2D(2);
    set->DrawSagittal(0.5, 0.5, rect);
    glFinish();
  }
  Budget(state);
}

void RawSliceFrame(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  auto set = SetOf(static_cast<int>(state.range(0)));
  const std::vector<VolumeTexture::VolumePtr> volumes = set->GetVolumes();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int third = 0; third < 3; ++third) {
      Begin2D(third);
      glEnable(GL_TEXTURE_3D);
      for (const auto& volume : volumes) {
        glBindTexture(GL_TEXTURE_3D, volume->VolumeTextureRecord().Id());
        glBegin(GL_QUADS);
        glTexCoord3d(0, 0, 0.5);
        glVertex2d(0, 0);
        glTexCoord3d(0, 1, 0.5);
        glVertex2d(0, kHeight);
        glTexCoord3d(1, 1, 0.5);
        glVertex2d(kWidth / 3.0, kHeight);
        glTexCoord3d(1, 0, 0.5);
        glVertex2d(kWidth / 3.0, 0);
        glEnd();
      }
      glDisable(GL_TEXTURE_3D);
    }
    glFinish();
  }
  Budget(state);
}

void Volume3DFrame(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  auto set = SetOf(static_cast<int>(state.range(0)));
  const glm::dvec3 size = set->GetSize();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-size.x, size.x, -size.y, size.y, 1, 4 * size.z + 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-size.x / 2, -size.y / 2, -2 * size.z - 50);
    set->Draw3D(1.0, 2.0);
    glFinish();
  }
  state.counters["slice_triangles"] = static_cast<double>(set->SliceVertices().size() / 3);
  Budget(state);
}

// The camera of the perspective frames: on the +z axis, far enough for the 512 x 512 x 200 volume
// (0.8 mm voxels) to fill most of the window.
constexpr double kCameraDistance = 1.2 * 512 * 0.8 / 0.57735;  // tan(30 degrees)

class CameraOnZ : public RayCastView {
 public:
  void ApplyCamera() override { glTranslated(0, 0, -kCameraDistance); }
  bool DepthClamp() const override { return true; }
  glm::dvec3 CameraPosition() const override { return {0, 0, kCameraDistance}; }
  RayCastLight Light() const override { return {}; }
  int32_t InteractionLevel() const override { return 1; }
  std::optional<glm::dvec4> ClipPlane() const override { return std::nullopt; }
};

// One 512 x 512 x 200 volume, uploaded once, for the perspective frames.
struct LargeSet {
  std::shared_ptr<VolumeTexture> set;
  std::shared_ptr<BasicVolumeTexture> volume;
};
LargeSet& Large() {
  static LargeSet made = [] {
    LargeSet large;
    large.volume = VolumeOf(Phantom(512, 512, 200));
    large.set = VolumeTexture::Create();
    large.set->AddVolume(large.volume);
    large.set->ShowVolumes();
    return large;
  }();
  return made;
}

void Slices3DPerspective(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  LargeSet& large = Large();
  const glm::dvec3 size = large.set->GetSize();
  for (auto _ : state) {
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SetViewportPerspective(kWidth, kHeight);
    glLoadIdentity();
    CameraOnZ().ApplyCamera();
    glTranslated(-size.x / 2, -size.y / 2, -size.z / 2);
    large.set->Draw3D(1.0, 2.0);
    glFinish();
  }
  state.counters["slice_triangles"] = static_cast<double>(large.set->SliceVertices().size() / 3);
  Budget(state);
}

void RayCastPerspective(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  LargeSet& large = Large();
  TheFrameBufferObjects().Ensure("FBO_3D", VolumeRenderer::kAttachmentCount, kWidth, kHeight);
  if (!large.volume->IsUploaded()) return state.SkipWithError("the upload failed");
  VolumeRenderer renderer(large.set, std::make_shared<CameraOnZ>());
  for (auto _ : state) {
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    renderer.Render(large.volume);
    glFinish();
  }
  Budget(state);
}

BENCHMARK(VolumeUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(RawTexImage3D)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(UploadPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SliceFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawSliceFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Volume3DFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Slices3DPerspective)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(RayCastPerspective)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf("\nAgainst the anchors (time, lower is better):\n");
    reporter.PrintTimeRatio("upload 512x512x200 / bare glTexImage3D", "VolumeUpload",
                            "RawTexImage3D", 1.2);
    if (g_upload_pair_median > 0)
      std::printf("  %-44s %27s %6.2f  (target 1.20: %s)\n",
                  "the same, median of 9 interleaved pairs", "", g_upload_pair_median,
                  g_upload_pair_median <= 1.2 ? "met" : "NOT MET");
    reporter.PrintTimeRatio("slice frame, 1 volume / bare quads", "SliceFrame/1", "RawSliceFrame/1",
                            0);
    reporter.PrintTimeRatio("slice frame, 3 volumes / bare quads", "SliceFrame/3",
                            "RawSliceFrame/3", 0);
    reporter.PrintTimeRatio("3D slices, 3 volumes interleaved / 1 volume", "Volume3DFrame/3",
                            "Volume3DFrame/1", 0);
    reporter.PrintTimeRatio("3D slices 512x512x200 / ray-cast frame", "Slices3DPerspective",
                            "RayCastPerspective", 1.0);
    std::printf("Beside the frame budget (%d x %d):\n", kWidth, kHeight);
    reporter.PrintBudget("upload 512 x 512 x 200", "VolumeUpload", 16);
    reporter.PrintBudget("slice frame, 1 volume", "SliceFrame/1", 16);
    reporter.PrintBudget("slice frame, 3 volumes", "SliceFrame/3", 16);
    reporter.PrintBudget("3D slices, 1 volume", "Volume3DFrame/1", 16);
    reporter.PrintBudget("3D slices, 3 volumes", "Volume3DFrame/3", 16);
    reporter.PrintBudget("3D slices, 512 x 512 x 200, perspective", "Slices3DPerspective", 16);
    reporter.PrintBudget("ray-cast frame, 512 x 512 x 200", "RayCastPerspective", 16);
  });
}
