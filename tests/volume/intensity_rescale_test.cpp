/*
 * Checks that rescaling a voxel buffer in place to 0..1 gives exactly the floats ITK's rescale
 * filter gives. Each case goes through the filter once for the expected result, then through both
 * forms of RescaleToUnitRange on fresh copies. The range scan that feeds the second form is also
 * tested alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <itkRescaleIntensityImageFilter.h>

#include "volume/IntensityRescale.h"
#include "volume/VolumeImage.h"

namespace {
// What ITK's filter makes of the voxels, 0..1, on a copy.
std::vector<float> RescaledByItk(std::vector<float> voxels, const Vector3i& dimensions) {
  const double spacing[3] = {1, 1, 1}, origin[3] = {0, 0, 0};
  auto rescale = itk::RescaleIntensityImageFilter<VolumeImage, VolumeImage>::New();
  rescale->SetInput(WrapVoxels(voxels.data(), dimensions, spacing, origin));
  rescale->SetOutputMinimum(0.0f);
  rescale->SetOutputMaximum(1.0f);
  rescale->Update();
  const float* out = rescale->GetOutput()->GetBufferPointer();
  // Copies the result out while the filter, which owns the output image, is still alive.
  return {out, out + voxels.size()};
}

// Bytes are compared because == on floats would reject equal NaNs and accept 0.0 for -0.0.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
}  // namespace

TEST(IntensityRescale, MatchesItksFilterBitForBit) {
  // The stage results and loaded volumes are rescaled by this pass instead of ITK's filter; stored
  // voxels, cache keys and registration results must not move by a single bit.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<float> voxels;
  } cases[] = {
      {"negatives and positives", {-0.37f, 0.125f, 2.5f, -1.0f, 0.3333333f, 0.7f, 1e-7f, 0.0f}},
      {"narrow range", {0.2f, 0.21f, 0.2999f, 0.25f, 0.2f, 0.3f, 0.22f, 0.27f}},
      {"flat non-zero", {5, 5, 5, 5, 5, 5, 5, 5}},
      {"flat negative", {-2, -2, -2, -2, -2, -2, -2, -2}},
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"a NaN among them", {0.1f, nan, 0.9f, -0.4f, 0.5f, 0.6f, nan, 0.0f}},
      {"large values", {1e30f, -3e29f, 7.5e12f, 1.0f, 0.0f, 2e30f, -1e-30f, 4e20f}},
  };
  // 2 x 2 x 2 is 8 voxels, so every case must list exactly 8 values.
  const Vector3i dimensions{2, 2, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> expected = RescaledByItk(c.voxels, dimensions);
    std::vector<float> scanned = c.voxels;
    RescaleToUnitRange(scanned.data(), dimensions);
    EXPECT_TRUE(SameBits(expected, scanned));
    std::vector<float> given_range = c.voxels;
    // The range comes from the untouched c.voxels, and given_range is a new copy because the first
    // call overwrote scanned.
    RescaleToUnitRange(given_range.data(), given_range.size(),
                       RangeOfValues(c.voxels.data(), c.voxels.size()));
    EXPECT_TRUE(SameBits(expected, given_range));
  }
}

TEST(IntensityRescale, RangeSkipsNaNsAndIsEmptyForNoValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN comes first, so a scan that starts from the first element would be caught; the result
  // must be -1.5..3.
  const std::vector<float> values = {nan, 3.0f, -1.5f, nan, 2.0f};
  const FloatRange range = RangeOfValues(values.data(), values.size());
  EXPECT_EQ(-1.5f, range.lowest);
  EXPECT_EQ(3.0f, range.highest);
  // With a count of 0 the range is inverted, lowest above highest, so the first real value would
  // replace both ends.
  const FloatRange none = RangeOfValues(values.data(), 0);
  EXPECT_EQ(std::numeric_limits<float>::max(), none.lowest);
  EXPECT_EQ(std::numeric_limits<float>::lowest(), none.highest);
}
