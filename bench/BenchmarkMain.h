// bench/BenchmarkMain.h
// The main of every benchmark program: reads the command line (an argument it does not know ends
// the run with 1), runs what `preface` prints or prepares, the benchmarks the command line picks
// with `reporter` (the console default when it is null), then `summary`, which prints the ratios,
// budgets and targets after the table. The atlas's data has the toolkit's services (window size,
// busy screen, tessellated fills, mesh uploads) all that time, as in the program. Main thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "atlasviews/ToolkitAtlasServices.h"

inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter,
                         const std::function<void()>& preface,
                         const std::function<void()>& summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ToolkitAtlasServices atlas_services;
  InstallAtlasServices(&atlas_services);
  preface();
  if (reporter != nullptr)
    benchmark::RunSpecifiedBenchmarks(reporter);
  else
    benchmark::RunSpecifiedBenchmarks();
  summary();
  InstallAtlasServices(nullptr);
  benchmark::Shutdown();
  return 0;
}

inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter,
                         const std::function<void()>& summary) {
  return RunBenchmarks(argc, argv, reporter, [] {}, summary);
}
