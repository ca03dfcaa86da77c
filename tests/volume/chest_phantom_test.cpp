/*
 * Samples axial slices of a synthetic chest at points given in millimetres and compares them with
 * known tissue values. At turns a point into a pixel of a slice, and the tests use it on grey
 * values and on organ coverages alike. Slices without noise serve as the reference for tissue
 * values, for edge width and for measuring the noise itself. The coverage tests check that organs
 * hide one another in order and together fill the body exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "phantoms/ChestPhantom.h"

namespace {

// 1 mm pixels over 384 mm: pixel (column, row) stands at x = column - 191.5, y = row - 191.5.
constexpr int32_t kSize = 384;
constexpr double kPixel = 1.0;

// Takes the nearest pixel without blending: x = -80 gives 111.5, which lround takes to column 112,
// centred at -79.5. Points must stay within 191.5 mm of the middle, since the index is not
// checked.
float At(const std::vector<float>& slice, double x_mm, double y_mm) {
  const int32_t column = static_cast<int32_t>(std::lround(x_mm + 191.5));
  const int32_t row = static_cast<int32_t>(std::lround(y_mm + 191.5));
  return slice[static_cast<std::size_t>(row) * kSize + column];
}

TEST(ChestPhantom, EachTissueHasItsValueWellInsideItsShape) {
  const phantoms::ChestPhantom chest;
  // point (mm) -> Hounsfield units without noise
  const struct {
    const char* what;
    double x, y, z;
    float hu;
  } cases[] = {
      {"air in front of the chest", 0, -125, 0, -1000},
      {"fat under the skin at the side", -158, 0, 0, -100},
      {"soft tissue of the chest wall", 145, 0, 0, 40},
      {"right lung", -80, 10, 20, -850},
      {"left lung", 80, 10, 20, -850},
      {"aorta going down", 32, 42, -100, 250},
      {"trachea", 0, -4, 100, -1000},
      {"spinous process", 0, 100, 12.5, 700},
      {"vertebral marrow", 0, 65, 12.5, 250},
      {"heart chamber", 22, -30, -60, 130},
      {"nodule in the right upper lobe", -72, -12, 70, 40},
  };
  // The points lie well inside their shapes because At can be half a millimetre off and edges are
  // blurred over about two.
  for (const auto& c : cases) {
    const std::vector<float> slice = chest.AxialSlice(c.z, kSize, kPixel, false);
    EXPECT_NEAR(At(slice, c.x, c.y), c.hu, 5) << c.what;
  }
}

TEST(ChestPhantom, EdgesRiseSmoothlyAndNoiseIsSmallAndRepeatable) {
  // The equal seed sits in a second object, so the repeat test cannot pass merely because one
  // object remembers its slice.
  const phantoms::ChestPhantom chest(5), same(5), other(6);
  const std::vector<float> clean = chest.AxialSlice(20, kSize, kPixel, false);
  // Across the right lung's outer edge (x = -121 at this height) values pass through between.
  int between = 0;
  // The step equals the pixel size, so the eleven samples read eleven neighbouring pixels. The
  // band from -800 to 0 leaves out both the lung at -850 and the soft tissue at 40.
  for (double x = -126; x <= -116; x += 1) {
    const float value = At(clean, x, 3);
    between += value > -800 && value < 0;
  }
  EXPECT_GE(between, 1) << "a smooth edge, not a step";
  EXPECT_LE(between, 4) << "an edge of about two millimetres";

  const std::vector<float> noisy = chest.AxialSlice(20, kSize, kPixel);
  EXPECT_EQ(noisy, same.AxialSlice(20, kSize, kPixel)) << "the same seed gives the same slice";
  EXPECT_NE(noisy, other.AxialSlice(20, kSize, kPixel)) << "another seed, other noise";
  double sum = 0, squares = 0;
  for (std::size_t i = 0; i < noisy.size(); ++i) {
    // Both slices show the same anatomy, so their difference is the noise alone. The spread below
    // is taken about zero, which is close enough once the mean is within 0.5: that shifts 10 to
    // about 10.01.
    const double d = noisy[i] - clean[i];
    sum += d, squares += d * d;
  }
  const double n = static_cast<double>(noisy.size());
  EXPECT_NEAR(sum / n, 0, 0.5);
  EXPECT_NEAR(std::sqrt(squares / n), 10, 1.5);
}

TEST(ChestPhantom, AnOrganShowsOnlyWhereLaterOrgansLeaveIt) {
  const phantoms::ChestPhantom chest;
  const int lung = chest.OrganIndex("Right lung");
  // An unknown name gives -1, which must not go on to OrganCoverage as an index.
  ASSERT_GE(lung, 0);
  const std::vector<float> shown = chest.OrganCoverage(lung, 70, kSize, kPixel);
  EXPECT_GT(At(shown, -95, 10), 0.99f) << "inside the lung";
  EXPECT_LT(At(shown, -72, -12), 0.01f) << "the nodule covers it";
  EXPECT_LT(At(shown, 0, 0), 0.01f) << "outside the lung";
  EXPECT_EQ(chest.OrganIndex("Spleen"), -1);
}

TEST(ChestPhantom, AllCoveragesAtOnceAgreeWithEachOrgansOwnAndFillTheBody) {
  const phantoms::ChestPhantom chest;
  // Kept from a slice through the neck (other boxes) to the one compared.
  std::vector<phantoms::ChestPhantom::ShownCover> all;
  chest.OrganCoverages(140, kSize, kPixel, all);
  // Anything left in the vector from the slice at 140 would show up as a difference from the
  // single organ's cover.
  chest.OrganCoverages(70, kSize, kPixel, all);
  ASSERT_EQ(all.size(), chest.Organs().size());
  for (std::size_t organ = 0; organ < all.size(); ++organ) {
    const std::vector<float> one = chest.OrganCoverage(static_cast<int32_t>(organ), 70, kSize, kPixel);
    ASSERT_EQ(all[organ].cover.size(), one.size());
    // Keeping the largest difference gives one message per organ instead of one per pixel.
    float worst = 0;
    for (std::size_t i = 0; i < one.size(); ++i) worst = std::max(worst, std::abs(all[organ].cover[i] - one[i]));
    EXPECT_LT(worst, 1e-5f) << chest.Organs()[organ].name << " (organ " << organ << ")";
  }
  // The covers of all organs at one point add up to 1 inside the body. A larger sum would mean
  // that an organ still counts where a later one hides it.
  const auto body = [&](double x, double y) {
    float sum = 0;
    for (const auto& shown : all) sum += At(shown.cover, x, y);
    return sum;
  };
  EXPECT_NEAR(body(-95, 10), 1, 1e-4) << "inside the lung";
  EXPECT_NEAR(body(0, 65), 1, 1e-4) << "in a vertebra";
  EXPECT_NEAR(body(175, 0), 0, 1e-4) << "beside the body";
}

}  // namespace
