// Ray-cast frames of a smooth-sphere phantom at 1024 x 768 with software OpenGL (Mesa's llvmpipe;
// run under scripts/with-xvfb.sh, as scripts/bench.sh does), beside VTK's GPU ray-cast mapper
// (vtkOpenGLGPUVolumeRayCastMapper, off-screen) on the same voxels, camera, sample distance and
// grey ramp with the same opacity below the threshold:
//   RayCastFrame/N/L     our ray caster ("Simple", the transfer-function method) on an N-voxel
//                        cube (N = 512: 512 x 512 x 300), render divisor L (1 full, 2 while a
//                        button is held)
//   VtkRayCastFrame/N/L  VTK's mapper, image sample distance L (its own reduced resolution)
//   HeldOverFull/N       our held-button and full frames drawn in pairs, back to back and in
//                        alternating order, so that a change of load on the machine touches both
//                        frames of a pair; the ratio is the median of the pairs' ratios
//   PassTimes/N/L/E/S    where a frame's processor and real time go, pass by pass (each
//                        finished); E 1 draws the whole block list where the outer faces would
//                        do; S 1 begins the scene's slices as the 3D view does (the passes
//                        then cover the whole window), S 0 draws none, as the frames above do
// Real time per frame, finished (glFinish / WaitForCompletion). Targets: ours no slower than VTK
// at each size (ratio <= 1), and the held-button frame at most 0.3 of the full one.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkOpenGLGPUVolumeRayCastMapper.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkRenderer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "gui/ToolkitContext.h"
#include "phantoms/Phantoms.h"
#include "platform/GLWindow.h"
#include "viewer/shell/InitializeApplication.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kThreshold = 0.1f;
constexpr double kFieldOfView = 60.0;
// Held and full frame pairs per size for the held / full ratio.
constexpr int kPairs = 15;

bool Window() {
  static const bool made = [] {
    if (!GL::CreateGLWindow("Tarvello Vexa", kWidth, kHeight, 32, MainWindowProc)) return false;
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    ResetShaderList();
    return true;
  }();
  return made;
}

// Our context again after VTK drew with its own. VTK makes its context current behind SDL's back
// and SDL skips a switch to the context it believes is current, so ours is released first.
void MakeOursCurrent() {
  WindowState& window = Toolkit().Window;
  window.MainWindow->MakeCurrent(nullptr, nullptr);
  window.MainWindow->MakeCurrent(static_cast<platform::GLContext>(window.RenderContext), nullptr);
}

int DepthOf(int side) { return side == 512 ? 300 : side; }

const phantoms::PhantomVolume& Phantom(int side) {
  static std::map<int, std::unique_ptr<phantoms::PhantomVolume>> made;
  auto& slot = made[side];
  if (!slot)
    slot = std::make_unique<phantoms::PhantomVolume>(
        phantoms::SmoothSphere(side, side, DepthOf(side)));
  return *slot;
}

// The camera on the +z axis, far enough for the volume to fill most of the view.
double CameraDistance(int side) { return 1.2 * side / std::tan(kFieldOfView / 2 * M_PI / 180); }

class BenchView : public RayCastView {
 public:
  BenchView(double distance, int level) : distance_(distance), level_(level) {}
  void ApplyCamera() override { glTranslated(0, 0, -distance_); }
  bool DepthClamp() const override { return true; }
  glm::dvec3 CameraPosition() const override { return {0, 0, distance_}; }
  RayCastLight Light() const override { return {}; }
  int32_t InteractionLevel() const override { return level_; }
  std::optional<glm::dvec4> ClipPlane() const override { return std::nullopt; }
  void SetLevel(int level) { level_ = level; }

 private:
  double distance_;
  int level_;
};

struct OurScene {
  std::shared_ptr<VolumeTexture> set;
  std::shared_ptr<BasicVolumeTexture> volume;
};

OurScene& OurSceneOf(int side) {
  static std::map<int, OurScene> made;
  OurScene& scene = made[side];
  if (!scene.set) {
    const phantoms::PhantomVolume& p = Phantom(side);
    scene.volume = std::make_shared<BasicVolumeTexture>();
    scene.volume->dimensions = {p.width, p.height, p.depth};
    scene.volume->spacing = {1, 1, 1};
    scene.volume->voxels = p.voxels;
    scene.volume->range = 4096;
    scene.volume->scan_threshold = kThreshold;
    scene.set = VolumeTexture::Create();
    scene.set->AddVolume(scene.volume);
  }
  return scene;
}

// Our scene of that size in our context, with its framebuffer; nullptr (the state skipped) when
// there is no display or the upload failed.
OurScene* PrepareOurs(benchmark::State& state, int side) {
  if (!Window()) {
    state.SkipWithError("no display: run under scripts/with-xvfb.sh");
    return nullptr;
  }
  MakeOursCurrent();
  TheFrameBufferObjects().Ensure("FBO_3D", VolumeRenderer::kAttachmentCount, kWidth, kHeight);
  OurScene& scene = OurSceneOf(side);
  if (!scene.volume->IsUploaded()) {
    state.SkipWithError("the upload failed");
    return nullptr;
  }
  return &scene;
}

// The window cleared as the 3D view clears its rectangle: colour, depth and stencil together. A
// depth clear that keeps the stencil costs the software rasteriser a masked pass over every pixel,
// which the program never pays.
void ClearWindow() {
  glViewport(0, 0, kWidth, kHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// One finished frame as the 3D view draws it: the window cleared, the volume cast over it.
void DrawFrame(VolumeRenderer& renderer, const OurScene& scene) {
  ClearWindow();
  renderer.Render(scene.volume);
  glFinish();
}

void RayCastFrame(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  OurScene* scene = PrepareOurs(state, side);
  if (scene == nullptr) return;
  const int level = static_cast<int>(state.range(1));
  VolumeRenderer renderer(scene->set, std::make_shared<BenchView>(CameraDistance(side), level));
  for (auto _ : state) DrawFrame(renderer, *scene);
}

// The medians of the pairs of one size: each level's frame time, the ratio of the pairs, and the
// ratio of the pairs' processor time over all of the process's threads (llvmpipe's included): the
// work the held frame saves, which a loaded machine does not change as it changes waiting.
struct HeldOverFullMedians {
  double held_seconds = 0, full_seconds = 0, ratio = 0, work_ratio = 0;
};

// Per size, for the summary.
std::map<int, HeldOverFullMedians>& HeldOverFullResults() {
  static std::map<int, HeldOverFullMedians> results;
  return results;
}

double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

struct FrameCost {
  double seconds = 0;      // real time
  double cpu_seconds = 0;  // processor time of the whole process (std::clock)
};

FrameCost CostOfFrame(VolumeRenderer& renderer, const OurScene& scene) {
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  DrawFrame(renderer, scene);
  const std::clock_t cpu_end = std::clock();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(cpu_end - cpu_start) / CLOCKS_PER_SEC};
}

void HeldOverFull(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  OurScene* scene = PrepareOurs(state, side);
  if (scene == nullptr) return;
  auto view = std::make_shared<BenchView>(CameraDistance(side), 1);
  VolumeRenderer renderer(scene->set, view);
  const auto frame_at = [&](int level) {
    view->SetLevel(level);
    return CostOfFrame(renderer, *scene);
  };
  frame_at(1);  // the first frame of a level may compile or allocate on the driver's side
  frame_at(2);
  std::vector<double> held, full, ratios, work_ratios;
  for (auto _ : state) {
    FrameCost held_frame, full_frame;
    if (ratios.size() % 2 == 0) {
      full_frame = frame_at(1);
      held_frame = frame_at(2);
    } else {
      held_frame = frame_at(2);
      full_frame = frame_at(1);
    }
    held.push_back(held_frame.seconds);
    full.push_back(full_frame.seconds);
    ratios.push_back(held_frame.seconds / full_frame.seconds);
    if (full_frame.cpu_seconds > 0)
      work_ratios.push_back(held_frame.cpu_seconds / full_frame.cpu_seconds);
  }
  if (ratios.empty()) return;
  const HeldOverFullMedians medians{Median(held), Median(full), Median(ratios),
                                    work_ratios.empty() ? 0.0 : Median(work_ratios)};
  HeldOverFullResults()[side] = medians;
  state.counters["held/full"] = medians.ratio;
  state.counters["work held/full"] = medians.work_ratio;
}

// The cost of passes: processor time of the whole process and real time, in seconds.
struct PassCost {
  double cpu = 0, wall = 0;
  PassCost& operator+=(const PassCost& other) {
    cpu += other.cpu;
    wall += other.wall;
    return *this;
  }
};

// The cost of `work`, finished (glFinish before and after: here only, never in the program).
template <typename Work>
PassCost Finished(Work work) {
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  work();
  glFinish();
  return {static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Our ray caster with each pass finished and timed, to show where a frame's time goes.
class PassTimedRenderer : public VolumeRenderer {
 public:
  using VolumeRenderer::VolumeRenderer;
  PassCost faces, ray, composite;
  bool every_face = false;  // the whole block list even where its outer faces would do

 protected:
  void DrawProxy(BasicVolumeTexture& volume, bool outer_faces) override {
    VolumeRenderer::DrawProxy(volume, outer_faces && !every_face);
  }
  void RenderFaces(BasicVolumeTexture& volume, const FrameBufferObject& fbo) override {
    faces += Finished([&] { VolumeRenderer::RenderFaces(volume, fbo); });
  }
  void RayCast(BasicVolumeTexture& volume, const FrameBufferObject& fbo, int32_t slices_divisor,
               const glm::ivec2& interleave) override {
    ray += Finished([&] { VolumeRenderer::RayCast(volume, fbo, slices_divisor, interleave); });
  }
  void CompositeResult(const FrameBufferObject& fbo, const glm::ivec2& interleave) override {
    composite += Finished([&] { VolumeRenderer::CompositeResult(fbo, interleave); });
  }
};

// PassTimes/N/L/E/S: a frame's passes, each finished, in milliseconds per frame: processor time
// (all threads; a loaded machine changes it far less than waiting) and, as "... wall", real time
// (what the frame waits for, the calling thread's own work and the thread syncs included): the
// slice clear (as the 3D view begins its slices; without them the ray caster's own clear counts
// in the rest), the face passes, the ray pass, compositing (of the held frame: with reading its
// interleaved image back in order), and the rest of the frame (the state changes).
void PassTimes(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  OurScene* scene = PrepareOurs(state, side);
  if (scene == nullptr) return;
  const int level = static_cast<int>(state.range(1));
  PassTimedRenderer renderer(scene->set, std::make_shared<BenchView>(CameraDistance(side), level));
  renderer.every_face = state.range(2) != 0;
  const bool slices = state.range(3) != 0;
  const auto fbo = TheFrameBufferObjects().Find("FBO_3D");
  PassCost clear, total;
  for (auto _ : state) {
    ClearWindow();
    total += Finished([&] {
      clear += Finished([&] {
        if (!slices) return;
        VolumeRenderer::BeginSceneSlices(*fbo, level);
        VolumeRenderer::EndSceneSlices();
      });
      renderer.Render(scene->volume);
    });
  }
  const double frames = static_cast<double>(state.iterations()) / 1e3;
  const auto report = [&](const std::string& name, const PassCost& cost) {
    state.counters[name] = cost.cpu / frames;
    state.counters[name + " wall"] = cost.wall / frames;
  };
  report("clear", clear);
  report("faces", renderer.faces);
  report("ray", renderer.ray);
  report("composite", renderer.composite);
  report("rest",
         {total.cpu - clear.cpu - renderer.faces.cpu - renderer.ray.cpu - renderer.composite.cpu,
          total.wall - clear.wall - renderer.faces.wall - renderer.ray.wall -
              renderer.composite.wall});
}

struct VtkScene {
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  vtkNew<vtkOpenGLGPUVolumeRayCastMapper> mapper;
  vtkNew<vtkVolume> volume;
};

VtkScene& VtkSceneOf(int side) {
  static std::map<int, std::unique_ptr<VtkScene>> made;
  auto& slot = made[side];
  if (slot) return *slot;
  slot = std::make_unique<VtkScene>();
  VtkScene& scene = *slot;
  const phantoms::PhantomVolume& p = Phantom(side);
  vtkNew<vtkImageData> image;
  image->SetDimensions(p.width, p.height, p.depth);
  image->SetSpacing(1, 1, 1);
  image->SetOrigin(-p.width / 2.0, -p.height / 2.0, -p.depth / 2.0);
  vtkNew<vtkFloatArray> values;
  values->SetNumberOfTuples(static_cast<vtkIdType>(p.voxels.size()));
  std::copy(p.voxels.begin(), p.voxels.end(), values->GetPointer(0));
  image->GetPointData()->SetScalars(values);
  scene.mapper->SetInputData(image);
  scene.mapper->SetAutoAdjustSampleDistances(false);
  scene.mapper->SetSampleDistance(0.4f);  // ours: 0.4 voxel
  // Grey ramp over 0..1 (the window ramp); nothing at or below the threshold.
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(0.0, 0, 0, 0);
  colour->AddRGBPoint(1.0, 1, 1, 1);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(0.0, 0.0);
  opacity->AddPoint(kThreshold, 0.0);
  opacity->AddPoint(kThreshold + 1e-3, 1.0);
  opacity->AddPoint(1.0, 1.0);
  vtkNew<vtkVolumeProperty> property;
  property->SetColor(colour);
  property->SetScalarOpacity(opacity);
  property->SetInterpolationTypeToLinear();
  property->ShadeOn();
  scene.volume->SetMapper(scene.mapper);
  scene.volume->SetProperty(property);
  scene.renderer->AddVolume(scene.volume);
  scene.renderer->SetBackground(0, 0, 0);
  vtkCamera* camera = scene.renderer->GetActiveCamera();
  camera->SetViewAngle(kFieldOfView);
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition(0, 0, CameraDistance(side));
  camera->SetViewUp(0, 1, 0);
  scene.renderer->ResetCameraClippingRange();
  scene.window->SetOffScreenRendering(1);
  scene.window->SetSize(kWidth, kHeight);
  scene.window->AddRenderer(scene.renderer);
  return scene;
}

void VtkRayCastFrame(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  const int side = static_cast<int>(state.range(0));
  VtkScene& scene = VtkSceneOf(side);
  scene.mapper->SetImageSampleDistance(static_cast<float>(state.range(1)));
  scene.window->Render();  // uploads the volume outside the timing
  auto* gl_window = vtkOpenGLRenderWindow::SafeDownCast(scene.window);
  if (gl_window == nullptr || !gl_window->SupportsOpenGL())
    return state.SkipWithError("VTK's window has no OpenGL context here");
  for (auto _ : state) {
    scene.window->Render();
    gl_window->WaitForCompletion();
  }
  MakeOursCurrent();
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int side : {128, 256, 512})
    for (int level : {1, 2}) b->Args({side, level});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

BENCHMARK(RayCastFrame)->Apply(Sizes);
BENCHMARK(HeldOverFull)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kPairs);
BENCHMARK(VtkRayCastFrame)->Apply(Sizes);
BENCHMARK(PassTimes)
    ->ArgsProduct({{128, 256, 512}, {1, 2}, {0, 1}, {1}})
    ->ArgsProduct({{128, 256, 512}, {1, 2}, {0}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf("\nAgainst VTK's GPU ray-cast mapper (time, lower is better; target 1.00):\n");
    for (const char* size : {"128", "256", "512"})
      for (const char* level : {"1", "2"}) {
        const std::string args = std::string(size) + "/" + level;
        const std::string what = std::string(size) +
                                 (std::string(size) == "512" ? "x512x300" : "^3") +
                                 (std::string(level) == "1" ? ", full" : ", button held");
        reporter.PrintTimeRatio(what.c_str(), ("RayCastFrame/" + args).c_str(),
                                ("VtkRayCastFrame/" + args).c_str(), 1.0);
      }
    std::printf("Button held / full, median of %d interleaved pairs (target 0.30):\n", kPairs);
    for (const auto& [side, medians] : HeldOverFullResults())
      std::printf("  %-44s %9.1f / %9.1f ms = %6.2f  (target 0.30: %s; processor time %.2f)\n",
                  (std::to_string(side) + (side == 512 ? "x512x300" : "^3")).c_str(),
                  medians.held_seconds * 1e3, medians.full_seconds * 1e3, medians.ratio,
                  medians.ratio <= 0.3 ? "met" : "NOT MET", medians.work_ratio);
    // VTK's TBB thread pool aborts in its exit-time finaliser here (a freed thread stack); the
    // report is complete, so the process ends without running the finalisers.
    std::fflush(stdout);
    std::_Exit(0);
  });
}
