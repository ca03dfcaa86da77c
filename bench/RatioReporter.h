// bench/RatioReporter.h
// The console report of a benchmark program that also keeps every benchmark's bytes per second and
// real and processor time per iteration, so that main can print ratios against anchors (in
// throughput or in time) and times against budgets and targets at the end of the run.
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
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) rates_[run.benchmark_name()] = rate->second.value;
      seconds_[NameOf(run)] = run.real_accumulated_time / static_cast<double>(run.iterations);
      processor_seconds_[NameOf(run)] =
          run.cpu_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  // ours / anchor in bytes per second (higher is better), with the target when there is one;
  // nothing when either was not run. Benchmarks are named as Google Benchmark names them.
  void PrintRatio(const char* what, const char* ours, const char* anchor, double target) const {
    const auto a = rates_.find(ours), b = rates_.find(anchor);
    if (a == rates_.end() || b == rates_.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("  %-46s %8.1f / %8.1f MB/s = %6.3f", what, a->second / 1e6, b->second / 1e6,
                ratio);
    if (target > 0) std::printf("  (target %.2f: %s)", target, ratio >= target ? "met" : "NOT MET");
    std::printf("\n");
  }

  // ours / anchor in time (lower is better), with the target when there is one. Benchmarks are
  // named by function and arguments ("SliceFrame/3"), without their run options.
  void PrintTimeRatio(const char* what, const char* ours, const char* anchor, double target) const {
    const auto a = seconds_.find(ours), b = seconds_.find(anchor);
    if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("  %-44s %9.1f / %9.1f ms = %6.2f", what, a->second * 1e3, b->second * 1e3, ratio);
    if (target > 0) std::printf("  (target %.2f: %s)", target, ratio <= target ? "met" : "NOT MET");
    std::printf("\n");
  }

  // A time on its own.
  void PrintTime(const char* what, const char* name) const {
    const auto a = seconds_.find(name);
    if (a != seconds_.end()) std::printf("  %-44s %9.1f ms\n", what, a->second * 1e3);
  }

  // A frame's real time (what the user waits for) checked against its target, with the whole
  // process's processor time beside it (software OpenGL draws on worker threads, so it can exceed
  // the real time).
  void PrintFrameTarget(const char* what, const char* name, double target_ms) const {
    const auto a = seconds_.find(name), cpu = processor_seconds_.find(name);
    if (a == seconds_.end() || cpu == processor_seconds_.end()) return;
    std::printf("  %-44s %9.1f ms  (target %.0f ms: %s; processor time %.1f ms)\n", what,
                a->second * 1e3, target_ms, a->second * 1e3 <= target_ms ? "met" : "NOT MET",
                cpu->second * 1e3);
  }

  // A time beside its budget.
  void PrintBudget(const char* what, const char* name, double budget_ms) const {
    const auto a = seconds_.find(name);
    if (a == seconds_.end()) return;
    std::printf("  %-44s %9.1f ms  (budget %.0f ms: %s)\n", what, a->second * 1e3, budget_ms,
                a->second * 1e3 <= budget_ms ? "within" : "OVER");
  }

 private:
  static std::string NameOf(const Run& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
  }
  std::map<std::string, double> rates_;
  std::map<std::string, double> seconds_;
  std::map<std::string, double> processor_seconds_;
};
