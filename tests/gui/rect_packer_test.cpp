#include "gui/RectPacker.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using Bins = std::vector<std::vector<PackedBox>>;

Bins PackSizes(const std::vector<int32_t>& sizes, int32_t side) {
  RectPacker packer;
  Bins bins{{PackedBox{}}};  // stale content must go
  packer.Pack(sizes, bins, side);
  return bins;
}

// Checks the packer's promises: each box in exactly one bin, inside the bin with its gap, and
// no two boxes of a bin overlapping or touching.
void ExpectSoundPacking(const std::vector<int32_t>& sizes, const Bins& bins, int32_t side) {
  const std::size_t count = sizes.size() / 2;
  std::vector<int> seen(count, 0);
  for (const auto& bin : bins) {
    ASSERT_FALSE(bin.empty());
    for (std::size_t i = 0; i < bin.size(); ++i) {
      const PackedBox& a = bin[i];
      ASSERT_GE(a.index, 0);
      ASSERT_LT(static_cast<std::size_t>(a.index), count);
      ++seen[a.index];
      const int32_t aw = sizes[2 * a.index], ah = sizes[2 * a.index + 1];
      EXPECT_EQ(a.rotated, 0);
      EXPECT_GE(a.x, 0);
      EXPECT_GE(a.y, 0);
      EXPECT_LT(a.x + aw, side) << "box " << a.index;
      EXPECT_LT(a.y + ah, side) << "box " << a.index;
      for (std::size_t j = i + 1; j < bin.size(); ++j) {
        const PackedBox& b = bin[j];
        const int32_t bw = sizes[2 * b.index], bh = sizes[2 * b.index + 1];
        // Apart means at least one free pixel between them along some axis.
        const bool apart = a.x + aw < b.x || b.x + bw < a.x || a.y + ah < b.y || b.y + bh < a.y;
        EXPECT_TRUE(apart) << "boxes " << a.index << " and " << b.index << " overlap or touch";
      }
    }
  }
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i], 1) << "box " << i;
}

TEST(RectPacker, NoBoxesGiveNoBins) { EXPECT_TRUE(PackSizes({}, 64).empty()); }

TEST(RectPacker, BoxMustLeaveItsGapInsideAnEmptyBin) {
  struct Case {
    int32_t width, height;
    bool fits;
  };
  const Case cases[] = {{31, 5, true}, {5, 31, true}, {31, 31, true}, {32, 5, false}, {5, 32, false}, {40, 40, false}};
  for (const Case& c : cases) {
    const Bins bins = PackSizes({4, 4, c.width, c.height}, 32);
    if (c.fits) {
      EXPECT_FALSE(bins.empty()) << c.width << " x " << c.height;
    } else {
      EXPECT_TRUE(bins.empty()) << c.width << " x " << c.height;  // also the small box is not placed
    }
  }
}

TEST(RectPacker, TwoEqualBoxesCutHorizontallyAndFillTheLargerRegionFirst) {
  // Both cuts leave 672 pixels at most, so the horizontal one wins; the full-width strip below
  // the first box is the larger region and takes the second box.
  const Bins bins = PackSizes({10, 10, 10, 10}, 32);
  ASSERT_EQ(bins.size(), 1u);
  ASSERT_EQ(bins[0].size(), 2u);
  EXPECT_EQ(bins[0][0].x, 0);
  EXPECT_EQ(bins[0][0].y, 0);
  EXPECT_EQ(bins[0][1].x, 0);
  EXPECT_EQ(bins[0][1].y, 11);
}

TEST(RectPacker, LargestBoxGoesFirstAndTheRestSpillIntoASecondBin) {
  // 20 x 20 fills most of a 24 bin; the 10 x 10 boxes do not fit beside it (3 pixels left).
  const std::vector<int32_t> sizes = {10, 10, 20, 20, 10, 10};
  const Bins bins = PackSizes(sizes, 24);
  ASSERT_EQ(bins.size(), 2u);
  ASSERT_EQ(bins[0].size(), 1u);
  EXPECT_EQ(bins[0][0].index, 1);
  EXPECT_EQ(bins[0][0].x, 0);
  EXPECT_EQ(bins[0][0].y, 0);
  ASSERT_EQ(bins[1].size(), 2u);
  EXPECT_EQ(std::set<int32_t>({bins[1][0].index, bins[1][1].index}), std::set<int32_t>({0, 2}));
  ExpectSoundPacking(sizes, bins, 24);
}

TEST(RectPacker, ReusedPackerStartsAfresh) {
  RectPacker packer;
  Bins bins;
  packer.Pack({30, 30, 30, 30, 30, 30}, bins, 32);
  EXPECT_EQ(bins.size(), 3u);
  packer.Pack({5, 5}, bins, 32);
  ASSERT_EQ(bins.size(), 1u);
  ASSERT_EQ(bins[0].size(), 1u);
  EXPECT_EQ(bins[0][0].index, 0);
}

TEST(RectPacker, RandomBoxesArePlacedOnceInsideAndApart) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    const int32_t side = std::uniform_int_distribution<int32_t>(16, 160)(random);
    const int count = std::uniform_int_distribution<int>(1, 120)(random);
    std::uniform_int_distribution<int32_t> extent(1, side - 1);
    std::vector<int32_t> sizes;
    for (int i = 0; i < count; ++i) {
      // Mostly glyph-like small cells, now and then a large one.
      const bool large = std::uniform_int_distribution<int>(0, 9)(random) == 0;
      sizes.push_back(large ? extent(random) : std::min(extent(random), 1 + side / 6));
      sizes.push_back(large ? extent(random) : std::min(extent(random), 1 + side / 5));
    }
    const Bins bins = PackSizes(sizes, side);
    SCOPED_TRACE("round " + std::to_string(round) + ", side " + std::to_string(side));
    ASSERT_FALSE(bins.empty());
    ExpectSoundPacking(sizes, bins, side);
  }
}

}  // namespace
