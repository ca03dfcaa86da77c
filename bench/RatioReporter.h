// bench/RatioReporter.h
// The console report of a benchmark program that also keeps every benchmark's bytes per second,
// so that the program can print its ratios against its anchors at the end of the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end())
        rates_[run.benchmark_name()] = rate->second.value;
    }
  }

  // ours / anchor, with the target when there is one; nothing when either was not run.
  void PrintRatio(const char* what, const char* ours, const char* anchor, double target) const {
    const auto a = rates_.find(ours), b = rates_.find(anchor);
    if (a == rates_.end() || b == rates_.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("  %-46s %8.1f / %8.1f MB/s = %6.3f", what, a->second / 1e6, b->second / 1e6,
                ratio);
    if (target > 0) std::printf("  (target %.2f: %s)", target, ratio >= target ? "met" : "NOT MET");
    std::printf("\n");
  }

 private:
  std::map<std::string, double> rates_;
};
