// The atlas scene's views on the generated area 5 (300 structures, its element models and saved
// scene) over its template scan (the smooth phantom the demo data writes as S5) at 1280 x 1024
// with software OpenGL (run under scripts/with-xvfb.sh, as scripts/bench.sh does), beside the
// 16 ms budget of a frame:
//   EmptyFrame        the anchor: a frame that only clears and finishes
//   AxialViewFrame    the scene's update and the main 2D view (scan, outlines, models cut to the
//                     slice, labels)
//   ViewsFrame        what the program draws with the key views open and the 3D view on: the
//                     update, the main axial view, the 3D view in the lower-right quarter and the
//                     sagittal and coronal key views
// each also with a change before every frame (a hover highlight, the slice moving), printed beside
// the steady frame: the views reuse pictures only while nothing they show changes,
// and the pointer: the axial hover test of one mouse move (slice layers: model segments and
// outlines), and the 3D pick along the view ray against VTK alone (each model's BSP tree asked
// for the same ray, nearest hit kept) in the same run. CPU time is the whole process's.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <vtkModifiedBSPTree.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlasviews/Scene.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/KeyForm.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "core/FileHelpers.h"
#include "gui/GLTaskQueue.h"
#include "gui/InputDispatch.h"
#include "gui/MouseEventArgs.h"
#include "gui/Projection.h"
#include "gui/SharedFonts.h"
#include "gui/WindowState.h"
#include "phantoms/Phantoms.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The window, the generated area with its saved scene, the scan and the models uploaded; null
// without a display.
Scene* SharedScene() {
  static Scene* const scene = []() -> Scene* {
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vexa-bench-views-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(base);
    std::filesystem::current_path(base);
    GetWorkingDirectory();
    atlasgen::WriteAtlas(base.string(), atlasgen::Geometry{}, 300);
    if (!GL::CreateGLWindow("Tarvello Vexa", kWidth, kHeight, 32, MainWindowProc)) return nullptr;
    if (!SetUpFonts([](const std::string& text, const std::string&) { std::fprintf(stderr, "%s\n", text.c_str()); }))
      return nullptr;
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    if (!TheShaderList()->LoadProgramDefinitions() || !ShaderManager::CompileAll(TheShaderList())) return nullptr;
    auto* dazo = new Scene;  // lives until the process ends, as in the program
    dazo->LoadBodyArea(5);
    if (!dazo->LoadSceneFile(base.string() + "/Viewer/Zodu/Dazo5.xml")) return nullptr;
    // The template scan as the demo data makes it.
    const phantoms::PhantomVolume sphere = phantoms::SmoothSphere(64, 64, 32);
    auto volume = std::make_shared<BasicVolumeTexture>();
    volume->name = "S5";
    volume->dimensions = {sphere.width, sphere.height, sphere.depth};
    volume->spacing = {sphere.spacing[0], sphere.spacing[1], sphere.spacing[2]};
    volume->voxels = sphere.voxels;
    auto set = VolumeTexture::Create();
    set->AddVolume(volume);
    dazo->SetPendingVolume(set);
    CurrentDrawSettings& settings = *dazo->Settings();
    settings.Zoom2D = 2.5f;
    settings.TranslateZ3D = static_cast<float>(dazo->CurrentBodyArea()->ExtentLength());
    dazo->OnUpdate();
    GLTaskQueue::Shared().RunAll();
    return dazo;
  }();
  return scene;
}

void BeginFrame() {
  glViewport(0, 0, kWidth, kHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void EmptyFrame(benchmark::State& state) {
  if (SharedScene() == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  for (auto _ : state) {
    BeginFrame();
    glFinish();
  }
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What moves between two frames: nothing (the steady frame, which the budget is for), a hover
// highlight going on or off (a structure the axial view cuts), or the slice going up or down. The
// views keep pictures while nothing they are drawn from changes; the changed frames show what a
// frame costs when they cannot.
enum class FrameChange { kNone, kHover, kSlice };

// A shown structure with models that the current slice cuts: the one a hover would light.
ObjectState* HoverTarget(Scene& dazo) {
  BodyArea& area = *dazo.CurrentBodyArea();
  for (const BezierObject* outline : area.CurrentSliceRecord()->Outlines)
    for (ObjectState* object : ObjectStateRegistry::ModelStates())
      if (object->Uid == outline->Uid && (object->ShowLeft || object->ShowRight)) return object;
  return nullptr;
}

void Change(Scene& dazo, FrameChange change, bool odd) {
  if (change == FrameChange::kHover) {
    if (ObjectState* target = HoverTarget(dazo)) target->Highlighted = odd;
  } else if (change == FrameChange::kSlice) {
    if (odd)
      dazo.CurrentBodyArea()->SliceUp();
    else
      dazo.CurrentBodyArea()->SliceDown();
  }
}

// The key-views form's sagittal and coronal views, 256 pixels square at the lower left as the
// docked form shows them (drawn without the form: a docked form left idle slides away, and its
// buttons cost nothing worth timing); none for the axial view alone.
void SceneFrames(benchmark::State& state, bool all_views, FrameChange change) {
  Scene* dazo = SharedScene();
  if (dazo == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  std::vector<std::unique_ptr<KeyControlBase>> key_views;
  if (all_views) {
    constexpr int32_t side = KeyForm::kViewSize, top = kHeight - side - KeyForm::kMargin;
    key_views.push_back(std::make_unique<KeyControlSagittal>(nullptr, "KeySagittal", top, 50, side, side));
    key_views.push_back(std::make_unique<KeyControlCoronal>(nullptr, "KeyCoronal", top, 50 + side, side, side));
  }
  dazo->Settings()->Enabled3D = all_views;
  const auto frame = [&] {
    BeginFrame();
    dazo->OnUpdate();
    for (const auto& view : key_views) view->Update();
    dazo->OnDraw();
    SetOrtho2D();
    glLoadIdentity();
    for (const auto& view : key_views) view->Render();
    glFinish();
  };
  // The first frames of a set of views make its targets and have the software driver compile a
  // program for each new state; the budget is for the frames after them.
  for (int warm_up = 0; warm_up < 5; ++warm_up) frame();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    Change(*dazo, change, odd);
    frame();
  }
  if (odd) Change(*dazo, change, false);
  dazo->Settings()->Enabled3D = false;
  state.counters["budget_ms"] = 16;
}
void AxialViewFrame(benchmark::State& state) { SceneFrames(state, false, FrameChange::kNone); }
void AxialViewFrameHoverChange(benchmark::State& state) { SceneFrames(state, false, FrameChange::kHover); }
void AxialViewFrameSliceMove(benchmark::State& state) { SceneFrames(state, false, FrameChange::kSlice); }
void ViewsFrame(benchmark::State& state) { SceneFrames(state, true, FrameChange::kNone); }
void ViewsFrameHoverChange(benchmark::State& state) { SceneFrames(state, true, FrameChange::kHover); }
void ViewsFrameSliceMove(benchmark::State& state) { SceneFrames(state, true, FrameChange::kSlice); }
BENCHMARK(AxialViewFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(AxialViewFrameHoverChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(AxialViewFrameSliceMove)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ViewsFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ViewsFrameHoverChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ViewsFrameSliceMove)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Mouse moves over a grid of window points, each a whole axial hover.
void AxialHover(benchmark::State& state) {
  Scene* dazo = SharedScene();
  if (dazo == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  int step = 0;
  for (auto _ : state) {
    MouseEventArgs move;
    move.x = 100 + (step * 37) % 1000;
    move.y = 100 + (step * 53) % 800;
    ++step;
    dazo->OnMouseMove(move);
    benchmark::DoNotOptimize(move.handled);
  }
}
BENCHMARK(AxialHover)->Unit(benchmark::kMicrosecond);

// The ray of the 3D view's centre pixel in slice coordinates (the view is drawn once first).
std::pair<glm::dvec3, glm::dvec3> CentreRay(Scene& dazo) {
  dazo.Settings()->Enabled3D = true;
  BeginFrame();
  dazo.OnDraw();
  dazo.Settings()->Enabled3D = false;
  const std::shared_ptr<Camera> camera = dazo.SceneCamera();
  const glm::dvec4 viewport(camera->viewport[0], camera->viewport[1], camera->viewport[2], camera->viewport[3]);
  const glm::dvec2 centre(viewport.x + viewport.z / 2, viewport.y + viewport.w / 2);
  const glm::dmat4 to_slice = glm::inverse(dazo.CurrentBodyArea()->ModelTransform3D());
  const auto unproject = [&](double depth) {
    return glm::dvec3(to_slice * glm::dvec4(glm::unProject(glm::dvec3(centre, depth), camera->view_matrix,
                                                           camera->projection_matrix, viewport), 1));
  };
  return {unproject(0), unproject(1)};
}

void ModelPick(benchmark::State& state) {
  Scene* dazo = SharedScene();
  if (dazo == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  const auto [near_point, far_point] = CentreRay(*dazo);
  for (auto _ : state) {
    glm::dvec3 hit;
    benchmark::DoNotOptimize(ObjectStateRegistry::NearestModelHit(near_point, far_point, hit));
  }
}
BENCHMARK(ModelPick)->Unit(benchmark::kMicrosecond);

// The anchor: VTK alone, one BSP tree per shown model (built once, as the models keep theirs),
// asked for the same ray; the nearest hit kept.
void VtkModelPick(benchmark::State& state) {
  Scene* dazo = SharedScene();
  if (dazo == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  const auto [near_point, far_point] = CentreRay(*dazo);
  std::vector<vtkSmartPointer<vtkModifiedBSPTree>> trees;
  for (ObjectState* object : ObjectStateRegistry::ModelStates()) {
    if (!object->ShowLeft && !object->ShowRight) continue;
    for (const auto& model : object->Models)
      if (auto* mesh = dynamic_cast<ComplexObject*>(model.get())) {
        auto tree = vtkSmartPointer<vtkModifiedBSPTree>::New();
        tree->SetDataSet(mesh->Mesh());
        tree->BuildLocator();
        trees.push_back(tree);
      }
  }
  double a[3] = {near_point.x, near_point.y, near_point.z}, b[3] = {far_point.x, far_point.y, far_point.z};
  for (auto _ : state) {
    double best = 1e300;
    for (const auto& tree : trees) {
      double t = 0, x[3], pcoords[3];
      int sub_id = 0;
      if (tree->IntersectWithLine(a, b, 0.001, t, x, pcoords, sub_id) != 0 && t < best) best = t;
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(VtkModelPick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf("\nBudgets and ratios:\n");
    reporter.PrintBudget("axial view frame", "AxialViewFrame", 16);
    reporter.PrintTime("  changed: a hover highlight", "AxialViewFrameHoverChange");
    reporter.PrintTime("  changed: the slice moves", "AxialViewFrameSliceMove");
    reporter.PrintBudget("axial, sagittal, coronal and 3D views frame", "ViewsFrame", 16);
    reporter.PrintTime("  changed: a hover highlight", "ViewsFrameHoverChange");
    reporter.PrintTime("  changed: the slice moves", "ViewsFrameSliceMove");
    reporter.PrintTimeRatio("axial view frame / empty frame", "AxialViewFrame", "EmptyFrame", 0);
    reporter.PrintTimeRatio("all views frame / empty frame", "ViewsFrame", "EmptyFrame", 0);
    reporter.PrintTimeRatio("3D pick / VTK BSP trees alone", "ModelPick", "VtkModelPick", 0);
  });
}
