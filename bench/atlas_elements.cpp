// Loading body area 5's element file of a generated atlas (one model of more than 65535 points
// and a box for every tenth structure): deciphering, inflating, reading every model from memory
// and making its strips, normals and locators, against VTK alone reading the same model texts
// and stripping them (legacy reader from a string, triangles, normals, stripper) in the same run.
// The ratio is printed without a target; the loader does more (locators, the closedness test).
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

#include "RatioReporter.h"
#include "atlas/Element.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ElementWriter.h"
#include "gui/GLTaskQueue.h"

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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("Generated element file: %zu models, %.1f MB of model text\n",
              Elements().models.size(), Elements().textBytes / 1e6);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios:\n");
  reporter.PrintRatio("element file loaded / VTK read and strip", "LoadElementFile",
                      "VtkReadAndStrip", 0);
  benchmark::Shutdown();
  return 0;
}
