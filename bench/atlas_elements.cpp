// Loading body area 5's element file of a generated atlas (one model of more than 65535 points
// and a box for every tenth structure): deciphering, inflating, reading every model from memory
// and making its strips, normals and closedness test (the picking locator waits for the first
// pick), against VTK alone reading the same model texts and stripping them (legacy reader from
// a string, triangles, normals, stripper) in the same run.
// Target: the loader at least as fast, though it does more (deciphering, inflating, the
// closedness test).
// Then one frame of the element layer pass at 1280 x 1024 with every model shown, with software
// OpenGL (run under scripts/with-xvfb.sh, as scripts/bench.sh does), beside the 16 ms budget of a
// frame and against the anchor of a frame that only clears and finishes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <vtkPolyDataNormals.h>
#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>
#include <vtkStripper.h>
#include <vtkTriangleFilter.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "atlas/Element.h"
#include "atlasviews/ElementDrawing.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ElementWriter.h"
#include "gui/GLTaskQueue.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"

namespace {

struct GeneratedElements {
  std::string folder;
  std::string path;
  std::vector<atlasgen::ElementModel> models;  // the same texts, for the anchor
  int64_t textBytes = 0;

  GeneratedElements() {
    folder = (std::filesystem::temp_directory_path() /
              ("vexa-bench-elements-" + std::to_string(std::random_device()())))
                 .string();
    std::filesystem::create_directories(folder);
    models.push_back(atlasgen::SphereModel(1003, {200, 150, 120}, 12, 259, 260));
    for (int32_t s = 13; s < 300; s += 10)
      models.push_back(atlasgen::BoxModel(1000 + s, {0, 0, 0}, {s, s, s}));
    for (const auto& m : models) textBytes += static_cast<int64_t>(m.text.size());
    path = folder + "/Z5.zip.tiny";
    atlasgen::WriteElementFile(path, models);
  }
  ~GeneratedElements() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

GeneratedElements& Elements() {
  static GeneratedElements elements;
  return elements;
}

void LoadElementFile(benchmark::State& state) {
  GeneratedElements& elements = Elements();
  for (auto _ : state) {
    if (!Element::LoadElements(elements.path)) state.SkipWithError("the element file did not load");
    state.PauseTiming();  // dropping the models is not part of loading them
    ObjectStateRegistry::ClearGeometry();
    GLTaskQueue::Shared().RunAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * elements.textBytes);
}
BENCHMARK(LoadElementFile)->Unit(benchmark::kMillisecond);

void VtkReadAndStrip(benchmark::State& state) {
  GeneratedElements& elements = Elements();
  for (auto _ : state) {
    for (const auto& model : elements.models) {
      auto reader = vtkSmartPointer<vtkPolyDataReader>::New();
      reader->ReadFromInputStringOn();
      reader->SetBinaryInputString(model.text.data(), static_cast<int>(model.text.size()));
      auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
      triangles->SetInputConnection(reader->GetOutputPort());
      auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
      normals->SetInputConnection(triangles->GetOutputPort());
      auto stripper = vtkSmartPointer<vtkStripper>::New();
      stripper->SetInputConnection(normals->GetOutputPort());
      stripper->Update();
      benchmark::DoNotOptimize(stripper->GetOutput()->GetNumberOfStrips());
    }
  }
  state.SetBytesProcessed(state.iterations() * elements.textBytes);
}
BENCHMARK(VtkReadAndStrip)->Unit(benchmark::kMillisecond);

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The window, and every model of the element file loaded, uploaded and shown; false without a
// display.
bool SceneReady() {
  static const bool ready = [] {
    if (!GL::CreateGLWindow("Tarvello Vexa", kWidth, kHeight, 32, MainWindowProc)) return false;
    if (!Element::LoadElements(Elements().path)) return false;
    Element::InitElements();
    for (ObjectState* state : ObjectStateRegistry::States())
      state->ShowLeft = state->ShowRight = true;
    GLTaskQueue::Shared().RunAll();
    return true;
  }();
  return ready;
}

void BeginFrame() {
  glViewport(0, 0, kWidth, kHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  const glm::dmat4 projection =
      glm::perspective(glm::radians(60.0), double{kWidth} / kHeight, 0.25, 4096.0);
  glLoadMatrixd(glm::value_ptr(projection));
  glMatrixMode(GL_MODELVIEW);
  const glm::dmat4 view =
      glm::lookAt(glm::dvec3(150, -300, 400), glm::dvec3(150, 150, 120), glm::dvec3(0, 0, 1));
  glLoadMatrixd(glm::value_ptr(view));
}

void EmptyFrame(benchmark::State& state) {
  if (!SceneReady()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  for (auto _ : state) {
    BeginFrame();
    glFinish();
  }
  state.counters["budget_ms"] = 16;
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void ElementPassFrame(benchmark::State& state) {
  if (!SceneReady()) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  for (auto _ : state) {
    BeginFrame();
    Element::DrawLayersTransformed(glm::dmat4(1.0));
    glFinish();
  }
  state.counters["budget_ms"] = 16;
}
BENCHMARK(ElementPassFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(
      argc, argv, &reporter,
      [] {
        std::printf("Generated element file: %zu models, %.1f MB of model text\n",
                    Elements().models.size(), Elements().textBytes / 1e6);
      },
      [&] {
        std::printf("\nRatios:\n");
        reporter.PrintRatio("element file loaded / VTK read and strip", "LoadElementFile",
                            "VtkReadAndStrip", 1.0);
      });
}
