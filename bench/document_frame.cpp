// Time of one frame of the program's window at 1280 x 1024 with software OpenGL (Mesa's llvmpipe;
// run under scripts/with-xvfb.sh, as scripts/bench.sh does), against the 16 ms budget of a frame.
// Frames drawn as the main loop draws them (RenderFrame: update pass, render pass, swap), finished
// with glFinish so that each iteration pays for its own drawing:
//   EmptyFrame      the anchor: every form hidden (what any frame costs at this size)
//   AgreementFrame  the start-up frame: the agreement form with its text over the black window
//   AllFormsFrame   every form this part of the program makes shown at once: progress, colour,
//                   message box, window size, agreement, and after Accept the case forms
//   BusyScreenFrame one step of the busy screen (its own frame and swap)
// The all-forms frame's real time, what a user waits for, is checked against the 16 ms budget at
// the end of the run, as the other frame benchmarks check theirs, with the whole process's
// processor time beside it (llvmpipe draws on worker threads); the other frames are printed.
#include <benchmark/benchmark.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchmarkMain.h"
#include "ProgramWindow.h"
#include "RatioReporter.h"
#include "core/FileHelpers.h"
#include "gui/BusyScreen.h"
#include "gui/ColorForm.h"
#include "gui/MessageBoxForm.h"
#include "gui/ProgressBarForm.h"
#include "gui/SharedFonts.h"
#include "gui/WindowState.h"
#include "viewer/shell/ConfigForm.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/EULAForm.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"
#include "viewer/shell/RenderFrame.h"

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The window, fonts and document of the program, made once; null when there is no display.
GLDocument* Program() {
  static GLDocument* const document = []() -> GLDocument* {
    // The document's receiver makes its Scratch folder under the base folder: use a fresh one.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "vexa-bench-document";
    std::filesystem::create_directories(base);
    std::filesystem::current_path(base);
    GetWorkingDirectory();
    return OpenProgramWindow(kWidth, kHeight);
  }();
  return document;
}

void DrawFrames(benchmark::State& state) {
  for (auto _ : state) {
    RenderFrame();
    glFinish();
  }
  state.counters["budget_ms"] = 16;
}

// The anchor: the same frame with every form hidden (clear, passes over hidden forms, notice, swap).
void EmptyFrame(benchmark::State& state) {
  GLDocument* document = Program();
  if (document == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  HideAllForms(document);
  DrawFrames(state);
  TheDocumentForms().eula->Control::Show();
}

void AgreementFrame(benchmark::State& state) {
  if (Program() == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  DrawFrames(state);
}

void AllFormsFrame(benchmark::State& state) {
  GLDocument* document = Program();
  if (document == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  DocumentForms& forms = TheDocumentForms();
  if (forms.lighting == nullptr) document->OnAgreementAnswer(static_cast<int>(MessageBoxResult::Accept));
  forms.progressBar->Start(0);
  TheColorForm()->Show();
  TheMessageBox()->Show(kMessageBoxYes | kMessageBoxNo, "Are you sure you want to quit?", "Quit?", nullptr);
  forms.config->Show();
  forms.eula->Control::Show();
  DrawFrames(state);
}

void BusyScreenFrame(benchmark::State& state) {
  if (Program() == nullptr) return state.SkipWithError("no display: run under scripts/with-xvfb.sh");
  BusyScreen& busy = GetLoadingScreen();
  busy.SetStatus(1000000, "Loading Volume", "");
  for (auto _ : state) {
    busy.Draw();
    glFinish();
  }
  busy.Finish();
  state.counters["budget_ms"] = 16;
}

BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(AgreementFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(AllFormsFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BusyScreenFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    std::printf("\nFrames at %d x %d:\n", kWidth, kHeight);
    reporter.PrintFrameTarget("every form shown", "AllFormsFrame", 16);
    reporter.PrintTimeRatio("every form shown / empty frame (real time)", "AllFormsFrame",
                            "EmptyFrame", 0);
  });
}
