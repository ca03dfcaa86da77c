// Ray-cast frames of a smooth-sphere phantom at 1024 x 768 with software OpenGL (Mesa's llvmpipe;
// run under scripts/with-xvfb.sh, as scripts/bench.sh does), beside VTK's GPU ray-cast mapper
// (vtkOpenGLGPUVolumeRayCastMapper, off-screen) on the same voxels, camera, sample distance and
// grey ramp with the same opacity below the threshold:
//   RayCastFrame/N/L     our ray caster ("Simple", the transfer-function method) on an N-voxel
//                        cube (N = 512: 512 x 512 x 300), render divisor L (1 full, 2 while a
//                        button is held)
//   VtkRayCastFrame/N/L  VTK's mapper, image sample distance L (its own reduced resolution)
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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "RatioReporter.h"
#include "gui/WindowState.h"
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

bool Window() {
  static const bool made = [] {
    if (!GL::CreateGLWindow("Tarvello Vexa", kWidth, kHeight, 32, MainWindowProc)) return false;
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    ResetShaderList();
    return true;
  }();
  return made;
}

// Our context again after VTK drew with its own.
void MakeOursCurrent() {
  WindowState& window = TheWindowState();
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

void RayCastFrame(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  MakeOursCurrent();
  const int side = static_cast<int>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  TheFrameBufferObjects().Ensure("FBO_3D", VolumeRenderer::kAttachmentCount, kWidth, kHeight);
  OurScene& scene = OurSceneOf(side);
  if (!scene.volume->IsUploaded()) return state.SkipWithError("the upload failed");
  VolumeRenderer renderer(scene.set, std::make_shared<BenchView>(CameraDistance(side), level));
  for (auto _ : state) {
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.Render(scene.volume);
    glFinish();
  }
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
BENCHMARK(VtkRayCastFrame)->Apply(Sizes);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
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
  std::printf("Button held / full (target 0.30):\n");
  for (const char* size : {"128", "256", "512"})
    reporter.PrintTimeRatio(size, (std::string("RayCastFrame/") + size + "/2").c_str(),
                            (std::string("RayCastFrame/") + size + "/1").c_str(), 0.3);
  // VTK's TBB thread pool aborts in its exit-time finaliser here (a freed thread stack); the
  // report is complete, so the process ends without running the finalisers.
  std::fflush(stdout);
  std::_Exit(0);
}
