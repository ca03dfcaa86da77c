#include "volume/Histogram.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/ParallelFor.h"

namespace {
std::atomic<int32_t> g_next_revision{1};

void DivideByLargest(std::vector<float>& row) {
  const float largest = row.empty() ? 0.0f : *std::max_element(row.begin(), row.end());
  if (largest <= 0) return;
  for (float& bin : row) bin /= largest;
}
}  // namespace

Histogram::Histogram(int32_t bin_count, const float* values, std::size_t count, int32_t channels,
                     bool clear_ends) {
  Build(bin_count, values, count, channels, clear_ends);
}

namespace {
// Below this many values a channel is counted on the calling thread alone.
constexpr std::size_t kParallelSamples = std::size_t{1} << 20;

// Counts samples first..end (sample s is values[s * step]) into four sets of bins counts taken
// in turn: runs of one value (a scan's air) would otherwise wait on each increment of the same
// counter before the next.
template <typename BinOf>
void CountSamples(const float* values, std::size_t first, std::size_t end, std::size_t step,
                  std::size_t bins, uint32_t* counts, const BinOf& bin_of) {
  uint32_t* const sets[4] = {counts, counts + bins, counts + 2 * bins, counts + 3 * bins};
  std::size_t s = first;
  for (; s + 4 <= end; s += 4) {
    ++sets[0][bin_of(values[s * step])];
    ++sets[1][bin_of(values[(s + 1) * step])];
    ++sets[2][bin_of(values[(s + 2) * step])];
    ++sets[3][bin_of(values[(s + 3) * step])];
  }
  for (; s < end; ++s) ++sets[0][bin_of(values[s * step])];
}
}  // namespace

void Histogram::TouchRevision() { revision_ = g_next_revision.fetch_add(1); }

template <typename BinOf>
void Histogram::BuildRows(int32_t bin_count, const float* values, std::size_t count,
                          int32_t channels, bool clear_ends, std::size_t threads, BinOf bin_of) {
  bin_count_ = bin_count;
  rows_.clear();
  const std::size_t bins = bin_count > 0 ? static_cast<std::size_t>(bin_count) : 0;
  for (int32_t k = 0; k < channels; ++k) {
    std::vector<float> row(bins, 0.0f);
    if (bins > 0) {
      // A large volume is counted in pieces on several threads, each into counts of its own.
      const std::size_t step = static_cast<std::size_t>(channels);
      const std::size_t samples = count > static_cast<std::size_t>(k) ? (count - k + step - 1) / step : 0;
      const std::size_t pieces = samples >= kParallelSamples ? std::max<std::size_t>(threads, 1) : 1;
      std::vector<uint32_t> counts(pieces * 4 * bins, 0);
      ParallelFor(pieces, [&](std::size_t piece) {
        const std::size_t first = samples * piece / pieces, end = samples * (piece + 1) / pieces;
        CountSamples(values + k, first, end, step, bins, counts.data() + piece * 4 * bins, bin_of);
      });
      for (std::size_t set = 1; set < pieces * 4; ++set)
        for (std::size_t b = 0; b < bins; ++b) counts[b] += counts[set * bins + b];
      for (std::size_t b = 0; b < bins; ++b) row[b] = static_cast<float>(counts[b]);
      if (clear_ends) row.front() = row.back() = 0.0f;
    }
    DivideByLargest(row);
    rows_.push_back(std::move(row));
  }
  TouchRevision();
}

void Histogram::Build(int32_t bin_count, const float* values, std::size_t count, int32_t channels,
                      bool clear_ends) {
  if (values == nullptr) count = 0;
  // One range over every channel's values.
  float lo = 0, hi = 0;
  if (count > 0) {
    const auto range = std::minmax_element(values, values + count);
    lo = *range.first;
    hi = *range.second;
  }
  const float spread = hi - lo;
  const float top = static_cast<float>(bin_count) - 1.0f;
  BuildRows(bin_count, values, count, channels, clear_ends, ParallelThreads(), [&](float v) -> std::size_t {
    if (hi == lo) return 0;
    const float scaled = ((v - lo) / spread) * top;
    // Below 1 (and NaN) is bin 0; the top bin takes everything from bin_count - 1 up.
    if (scaled >= top) return static_cast<std::size_t>(bin_count) - 1;
    return scaled >= 1.0f ? static_cast<std::size_t>(scaled) : 0;
  });
}

void Histogram::BuildOver(float lo, float hi, int32_t bin_count, const float* values,
                          std::size_t count, int32_t channels, bool clear_ends,
                          std::size_t threads) {
  if (values == nullptr) count = 0;
  const double bins = bin_count;
  if (!(hi > lo)) {
    BuildRows(bin_count, values, count, channels, clear_ends, threads, [](float) -> std::size_t { return 0; });
    return;
  }
  const float spread = hi - lo;
  // Truncation is the floor here: only products above 0 and below the top bin reach it.
  BuildRows(bin_count, values, count, channels, clear_ends, threads, [=](float v) -> std::size_t {
    const double product = static_cast<double>((v - lo) / spread) * bins;
    if (!(product > 0)) return 0;  // also NaN
    return product >= bins - 1 ? static_cast<std::size_t>(bins - 1)
                               : static_cast<std::size_t>(product);
  });
}

Histogram Histogram::DisplayForm() const {
  Histogram display = *this;
  for (std::vector<float>& row : display.rows_) {
    for (float& bin : row) bin = std::sqrt(std::sqrt(bin));
    DivideByLargest(row);
  }
  display.TouchRevision();
  return display;
}
