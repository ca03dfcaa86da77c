// What hostile or pasted texts cost, each against the budget of what the user waits for: a page of
// 250,000 "<br>" (1 MB) and one of 900 KB of "\t\t\t" cut to what the text viewer shows (once per
// request), a search's title of 100,000 characters fitted before the viewer's close box (every
// frame), and a megabyte of words wrapped to a label's width (once per text or width). The default
// font is measured without a window.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "gui/CaptionFit.h"
#include "gui/Font.h"
#include "tools/TextPageCut.h"

namespace {

const std::string& Breaks() {
  static const std::string page = [] {
    std::string text;
    for (int i = 0; i < 250000; ++i) text += "<br>";
    return text;
  }();
  return page;
}

const std::string& Tabs() {
  static const std::string page = [] {
    std::string text;
    while (text.size() < 900000) text += "\t\t\t";
    return text;
  }();
  return page;
}

const std::string& Words() {
  static const std::string text = [] {
    std::string words;
    while (words.size() < (1u << 20)) words += "lung ";
    return words;
  }();
  return text;
}

const Font& DefaultFont() {
  static const Font* font = [] {
    auto* loaded = new Font();
    if (!loaded->Load(10, "Arial^Helvetica^Arial Bold", 8, 2)) std::fprintf(stderr, "no default font\n");
    return loaded;
  }();
  return *font;
}

void CutPageOfBreaks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CutPageToShownPart(Breaks()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Breaks().size()));
}

void CutPageOfTabs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CutPageToShownPart(Tabs()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Tabs().size()));
}

void FitSearchTitle(benchmark::State& state) {
  const std::string title = "Your search for " + Words().substr(0, 100000) + " returned the follow results: \n\n";
  for (auto _ : state) benchmark::DoNotOptimize(FitCaption(title, 280, DefaultFont()));
}

void WrapMegabyte(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DefaultFont().WrapText(Words(), 300));
}

BENCHMARK(CutPageOfBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(CutPageOfTabs)->Unit(benchmark::kMillisecond);
BENCHMARK(FitSearchTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(WrapMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    // A request's page must leave the frames running: well within one slow frame each.
    std::printf("\nBudgets:\n");
    reporter.PrintBudget("250,000 breaks cut to the shown part", "CutPageOfBreaks", 50);
    reporter.PrintBudget("900 KB of tabs cut to the shown part", "CutPageOfTabs", 50);
    reporter.PrintBudget("100,000-character title fitted (every frame)", "FitSearchTitle", 1);
    reporter.PrintBudget("a megabyte of words wrapped", "WrapMegabyte", 100);
  });
}
