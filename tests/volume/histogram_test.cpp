#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "volume/GLFormats.h"
#include "volume/Histogram.h"

namespace {
struct BinCase {
  const char* name;
  std::vector<float> values;
  int32_t bins;
  bool clear_ends;
  std::vector<float> row;  // expected after dividing by the largest bin
};

TEST(HistogramBuild, BinsOfKnownValues) {
  const BinCase cases[] = {
      // lo 0, hi 1, 5 bins: bin = trunc(v * 4), so 0.74 lands in bin 2 and 1.0 in bin 4.
      {"0..1 in five bins",
       {0.0f, 0.24f, 0.25f, 0.5f, 0.74f, 0.75f, 1.0f, 1.0f},
       5,
       false,
       {1, 0.5, 1, 0.5, 1}},
      {"same with ends cleared",
       {0.0f, 0.24f, 0.25f, 0.5f, 0.74f, 0.75f, 1.0f, 1.0f},
       5,
       true,
       {0, 0.5, 1, 0.5, 0}},
      // The range is the values' own: -100..300 maps -100 to bin 0 and 300 to the last bin.
      {"negative to positive", {-100, 0, 100, 200, 300}, 5, false, {1, 1, 1, 1, 1}},
      {"two bins", {10, 11, 12, 20}, 2, false, {1, 1.0f / 3}},
      {"constant volume, ends kept", {5, 5, 5}, 4, false, {1, 0, 0, 0}},
      {"constant volume, ends cleared", {5, 5, 5}, 4, true, {0, 0, 0, 0}},
      {"no values", {}, 3, false, {0, 0, 0}},
  };
  for (const BinCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Histogram histogram(c.bins, c.values.data(), c.values.size(), 1, c.clear_ends);
    EXPECT_EQ(histogram.BinCount(), c.bins);
    ASSERT_EQ(histogram.Rows().size(), 1u);
    ASSERT_EQ(histogram.Rows()[0].size(), c.row.size());
    for (std::size_t b = 0; b < c.row.size(); ++b)
      EXPECT_FLOAT_EQ(histogram.Rows()[0][b], c.row[b]) << "bin " << b;
  }
}

TEST(HistogramBuild, TwoChannelsBuildTwoRowsFromInterleavedValuesOverOneRange) {
  // Channel 0: 0, 0, 1; channel 1: 1, 1, 1. The range 0..1 is shared, so channel 1 is all in the
  // top bin.
  const std::vector<float> values = {0, 1, 0, 1, 1, 1};
  const Histogram histogram(2, values.data(), values.size(), 2, false);
  ASSERT_EQ(histogram.Rows().size(), 2u);
  EXPECT_EQ(histogram.Rows()[0], (std::vector<float>{1, 0.5f}));
  EXPECT_EQ(histogram.Rows()[1], (std::vector<float>{0, 1}));
}

TEST(HistogramDisplayForm, FourthRootThenDividedByTheLargest) {
  const std::vector<float> values = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // 16 to 1
  const Histogram built(2, values.data(), values.size(), 1, false);
  ASSERT_FLOAT_EQ(built.Rows()[0][1], 1.0f / 16);
  const Histogram display = built.DisplayForm();
  EXPECT_FLOAT_EQ(display.Rows()[0][0], 1.0f);
  EXPECT_FLOAT_EQ(display.Rows()[0][1], 0.5f);  // (1/16)^(1/4)
  // An all-zero row stays all zero.
  const std::vector<float> constant = {3, 3};
  const Histogram cleared = Histogram(3, constant.data(), constant.size(), 1, true).DisplayForm();
  EXPECT_EQ(cleared.Rows()[0], std::vector<float>(3, 0.0f));
}

TEST(HistogramRevision, EveryRebuildAndCompressionInvalidatesTheDrawings) {
  const std::vector<float> values = {0, 1, 2};
  Histogram histogram(3, values.data(), values.size(), 1, false);
  const int32_t first = histogram.Revision();
  const Histogram display = histogram.DisplayForm();
  EXPECT_NE(display.Revision(), first);
  histogram.Build(3, values.data(), values.size(), 1, false);
  EXPECT_NE(histogram.Revision(), first);
  EXPECT_NE(histogram.Revision(), display.Revision());
}

TEST(ChannelCount, FormatsTable) {
  const struct {
    int32_t format;
    int32_t channels;
  } cases[] = {{6409, 1},  {32834, 1}, {32832, 1}, {32827, 1}, {32845, 1}, {34846, 1}, {6403, 1},
               {6410, 2},  {32835, 2}, {32840, 2}, {6407, 3},  {10768, 3}, {32852, 3}, {34837, 3},
               {34843, 3}, {6408, 4},  {32859, 4}, {34836, 4}, {34842, 4}, {5126, 0},  {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ChannelCountOfFormat(c.format), c.channels) << c.format;
}
}  // namespace

TEST(HistogramBuildOver, AValueFallsInTheBinOfItsTransferTableEntry) {
  // Bins over a CT's span (HU / 255): each value lands in the bin whose index is its table entry,
  // floor((v - lo) / (hi - lo) * n); values beyond the span land in the end bins.
  const float lo = -1024.0f / 255, hi = 3071.0f / 255;
  const float values[] = {1000.0f / 255, 40.0f / 255, -600.0f / 255, -2000.0f / 255, 5000.0f / 255};
  for (const float v : values) {
    Histogram histogram;
    histogram.BuildOver(lo, hi, 4096, &v, 1, 1, false, 1);
    const auto& row = histogram.Rows()[0];
    const auto bin = std::max_element(row.begin(), row.end()) - row.begin();
    const double entry = std::floor(static_cast<double>((v - lo) / (hi - lo)) * 4096);
    EXPECT_EQ(bin, static_cast<long>(std::clamp(entry, 0.0, 4095.0))) << v * 255;
  }
}

TEST(HistogramBuildOver, CountsEveryValueAsTheTableEntryFormulaDoes) {
  // Many values (enough to be counted in pieces on several threads), runs of one value, values
  // beyond the span, NaN, and two channels: every bin holds exactly the values that
  // floor((v - lo) / (hi - lo) * n), held to 0..n - 1, sends there.
  std::vector<float> values;
  for (int i = 0; i < 2300000; ++i) values.push_back(std::sin(i * 0.37f) * 3.0f + 0.5f);
  values.insert(values.end(), 333, 0.25f);
  values.insert(values.end(), {-10.0f, 10.0f, std::nanf(""), 2.0f, -1.0f, 0.0f});
  const float lo = -1.0f, hi = 2.0f;
  for (const int32_t channels : {1, 2}) {
    for (const int32_t bins : {1, 7, 4096}) {
      std::vector<std::vector<double>> expected(channels, std::vector<double>(bins, 0.0));
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double entry = std::floor(static_cast<double>((values[i] - lo) / (hi - lo)) * bins);
        const double held = entry > 0 ? std::min(entry, bins - 1.0) : 0.0;  // NaN to 0 too
        expected[i % channels][static_cast<std::size_t>(held)] += 1;
      }
      Histogram histogram;
      histogram.BuildOver(lo, hi, bins, values.data(), values.size(), channels, false, 4);
      for (int32_t k = 0; k < channels; ++k) {
        const double largest = *std::max_element(expected[k].begin(), expected[k].end());
        for (int32_t b = 0; b < bins; ++b)
          ASSERT_FLOAT_EQ(histogram.Rows()[k][b], static_cast<float>(expected[k][b] / largest))
              << channels << " channels, " << bins << " bins, bin " << b;
      }
    }
  }
}
