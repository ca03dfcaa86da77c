// The busy screen's box read back from the frame: the bar in the border colour up to the fraction
// done, the white outline, and one box in each half of the window in side-by-side stereo.
#include <gtest/gtest.h>

#include "gui/BusyScreen.h"
#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"
#include "support/FakeCursorSink.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace {

constexpr ColorRGBA kBlack{0, 0, 0, 255};
constexpr ColorRGBA kBar{DefaultBorderColor.r, DefaultBorderColor.g, DefaultBorderColor.b, 255};

class BusyScreenRenderTest : public GLTestFixture {
 protected:
  BusyScreenRenderTest() : gui_(nullptr, kWidth, kHeight) {}
  ScopedGuiState gui_;
  FakeCursorSink cursor_;
  BusyScreen busy;
};

}  // namespace

// Window 320 x 240 without a font: box left 120, top 120, 80 x 20; half of 2 steps done.
TEST_F(BusyScreenRenderTest, TheBarFillsTheDoneFractionOfTheBox) {
  busy.SetStatus(2, "", "");
  RenderFrame([&] { busy.Pump(); });
  ASSERT_EQ(busy.BoxLeft(), 120);
  ASSERT_EQ(busy.BoxTop(), 120);
  EXPECT_TRUE(PixelIs(130, 130, kBar)) << "the done half";
  EXPECT_TRUE(PixelIs(185, 130, kBlack)) << "the half to do";
  EXPECT_TRUE(AnyPixelIs(119, 125, 121, 135, TintColor, 40)) << "the outline's left edge";
  EXPECT_TRUE(AnyPixelIs(199, 125, 201, 135, TintColor, 40)) << "and its right edge";
  EXPECT_EQ(cursor_.Last(), 2) << "the wait cursor";
  EXPECT_TRUE(Toolkit().Nesting.Balanced());
}

TEST_F(BusyScreenRenderTest, SideBySideStereoDrawsOneBoxInEachHalf) {
  Toolkit().Window.StereoMode = 1;
  Toolkit().Window.TwoView = true;
  busy.SetStatus(1, "", "");
  RenderFrame([&] { busy.Pump(); });
  // Each eye's viewport is 160 wide and shows the whole window squeezed: the box at x 60..100.
  EXPECT_TRUE(PixelIs(80, 130, kBar));
  EXPECT_TRUE(PixelIs(240, 130, kBar));
  EXPECT_TRUE(PixelIs(160, 130, kBlack)) << "nothing between the two boxes";
  EXPECT_EQ(Toolkit().Window.CurrentEye, 1);
}
