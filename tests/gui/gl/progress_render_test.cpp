// The progress bar drawn and read back at a known stripe phase: outline, white body, the blue
// stripe in two pieces at phase 80, and the message centred under the bar.
#include <gtest/gtest.h>

#include "gui/ProgressBarControl.h"
#include "gui/ProgressBarForm.h"
#include "gui/ScopedMonoFonts.h"
#include "platform/Clock.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace progress_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};

class ProgressRender : public GLTestFixture {
 protected:
  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

TEST_F(ProgressRender, TheStripeAtPhaseEightyIsDrawnInTwoPieces) {
  ProgressBarForm form(&root_, "ProgressBarForm", 40, 10);
  form.Start(0);
  form.SetMessage("Loading Fixed");
  // Far past any earlier reading: the first update takes the shared step reading to now.
  platform::ScopedFakeClock clock(int64_t{1} << 40);
  form.Update();
  while (form.Bar()->Phase() != 80) {
    clock.Advance(11);
    form.Update();
  }
  RenderFrame([&] { root_.Render(); }, kBackground);

  ProgressBarControl* bar = form.Bar();
  const int x0 = 10 + bar->GetLeft();
  const int y0 = 40 + bar->GetTop();
  const int w = bar->GetWidth();  // 280
  const int middle = y0 + 9;     // the bar is one line (18) high
  EXPECT_TRUE(PixelIs(x0 + w * 2 / 100, middle, kProgressStripeColor)) << "wrapped piece, 0 to 5 %";
  EXPECT_TRUE(PixelIs(x0 + w * 7 / 100, middle, kWhite)) << "body after it";
  EXPECT_TRUE(PixelIs(x0 + w * 78 / 100, middle, kWhite)) << "body before the main piece";
  EXPECT_TRUE(PixelIs(x0 + w * 82 / 100, middle, kProgressStripeColor)) << "main piece, 80 % to the end";
  EXPECT_TRUE(PixelIs(x0 + w - 2, middle, kProgressStripeColor));
  EXPECT_TRUE(PixelIs(x0 + w / 2, y0 + 17, kWhite)) << "the bar is one line high";
  // "Loading Fixed" (104 pixels) centred, 5 pixels below the bar.
  const int textLeft = x0 + w / 2 - 52;
  EXPECT_TRUE(AnyPixelIs(textLeft, y0 + 23, textLeft + 12, y0 + 40, kWhite, 10)) << "message start";
  EXPECT_FALSE(AnyPixelIs(x0 + 5, y0 + 23, textLeft - 4, y0 + 40, kWhite, 60)) << "nothing left of it";
}

}  // namespace

}  // namespace progress_render_test
