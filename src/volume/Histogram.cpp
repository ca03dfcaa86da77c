#include "volume/Histogram.h"

#include <algorithm>
#include <atomic>
#include <cmath>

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

void Histogram::TouchRevision() { revision_ = g_next_revision.fetch_add(1); }

template <typename BinOf>
void Histogram::BuildRows(int32_t bin_count, const float* values, std::size_t count,
                          int32_t channels, bool clear_ends, BinOf bin_of) {
  bin_count_ = bin_count;
  rows_.clear();
  const std::size_t bins = bin_count > 0 ? static_cast<std::size_t>(bin_count) : 0;
  for (int32_t k = 0; k < channels; ++k) {
    std::vector<float> row(bins, 0.0f);
    if (bins > 0) {
      // Four sets of counts taken in turn: runs of one value (a scan's air) would otherwise wait
      // on each increment of the same counter before the next.
      std::vector<uint32_t> counts(4 * bins, 0);
      uint32_t* const sets[4] = {counts.data(), counts.data() + bins, counts.data() + 2 * bins,
                                 counts.data() + 3 * bins};
      const std::size_t step = static_cast<std::size_t>(channels);
      std::size_t i = static_cast<std::size_t>(k);
      for (; i + 3 * step < count; i += 4 * step) {
        ++sets[0][bin_of(values[i])];
        ++sets[1][bin_of(values[i + step])];
        ++sets[2][bin_of(values[i + 2 * step])];
        ++sets[3][bin_of(values[i + 3 * step])];
      }
      for (; i < count; i += step) ++sets[0][bin_of(values[i])];
      for (std::size_t b = 0; b < bins; ++b)
        row[b] = static_cast<float>(sets[0][b] + sets[1][b] + sets[2][b] + sets[3][b]);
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
  BuildRows(bin_count, values, count, channels, clear_ends, [&](float v) -> std::size_t {
    if (hi == lo) return 0;
    const float scaled = ((v - lo) / spread) * top;
    // Below 1 (and NaN) is bin 0; the top bin takes everything from bin_count - 1 up.
    if (scaled >= top) return static_cast<std::size_t>(bin_count) - 1;
    return scaled >= 1.0f ? static_cast<std::size_t>(scaled) : 0;
  });
}

void Histogram::BuildOver(float lo, float hi, int32_t bin_count, const float* values,
                          std::size_t count, int32_t channels, bool clear_ends) {
  if (values == nullptr) count = 0;
  const double bins = bin_count;
  if (!(hi > lo)) {
    BuildRows(bin_count, values, count, channels, clear_ends, [](float) -> std::size_t { return 0; });
    return;
  }
  const float spread = hi - lo;
  // Truncation is the floor here: only products above 0 and below the top bin reach it.
  BuildRows(bin_count, values, count, channels, clear_ends, [=](float v) -> std::size_t {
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
