// The histogram's outline and bars drawn over the frame: a bar reaches its bin's height in the
// colour of the texture at its intensity, and a rebuilt histogram is drawn anew.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "gui/GLNesting.h"
#include "gui/GLTexture.h"
#include "support/GLTestFixture.h"
#include "volume/Histogram.h"
#include "volume/HistogramDrawing.h"

namespace {

class HistogramDrawingTest : public GLTestFixture {
 protected:
  // The unit square over the whole window, y upwards.
  void DrawInUnitSquare(const std::function<void()>& draw) {
    RenderFrame([&] {
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glOrtho(0, 1, 0, 1, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      draw();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
    });
  }
};

// Four values: two in bin 0, one in bin 1 (of 2), so the rows are 1.0 and 0.5 before display.
Histogram TwoBins(float high_value) {
  const std::vector<float> values = {0.0f, 0.0f, high_value, 1.0f};
  return Histogram(2, values.data(), values.size(), 1, false);
}

}  // namespace

TEST_F(HistogramDrawingTest, BarsReachTheirBinsInTheTextureColourAndFollowARebuild) {
  Histogram histogram = TwoBins(0.0f);  // bins 0: 3, 1: 1 -> 1.0 and 1/3
  HistogramDrawing drawing(histogram);
  GLTexture red;
  const uint8_t pixels[8] = {255, 0, 0, 255, 255, 0, 0, 255};
  ASSERT_TRUE(red.Upload(pixels, 2, 1, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));

  glLineWidth(3);
  DrawInUnitSquare([&] { drawing.DrawBars(red); });
  const int bar1_x = kWidth / 2 + 1;  // the bar of bin 1 stands at x = 1/2
  EXPECT_TRUE(AnyPixelIs(bar1_x - 2, kHeight - kHeight / 4, bar1_x + 2, kHeight - kHeight / 4,
                         {255, 0, 0, 255}))
      << "a quarter of the way up: inside bin 1's bar of a third";
  EXPECT_FALSE(AnyPixelIs(bar1_x - 2, kHeight / 3, bar1_x + 2, kHeight / 3, {255, 0, 0, 255}))
      << "two thirds up: above it";

  histogram = TwoBins(1.0f);  // bins 0: 2, 1: 2 -> both 1.0; a new revision
  DrawInUnitSquare([&] { drawing.DrawBars(red); });
  EXPECT_TRUE(AnyPixelIs(bar1_x - 2, kHeight / 3, bar1_x + 2, kHeight / 3, {255, 0, 0, 255}))
      << "redrawn at the new height";
  glLineWidth(1);

  DrawInUnitSquare([&] { drawing.DrawOutline(); });
  EXPECT_TRUE(AnyPixelIs(kWidth / 4 - 2, 0, kWidth / 4 + 2, 3, {255, 255, 255, 255}))
      << "the outline runs along the top at 1.0";
  Histogram empty;
  HistogramDrawing nothing(empty);
  DrawInUnitSquare([&] {
    nothing.DrawOutline();
    nothing.DrawBars(red);
  });
  EXPECT_TRUE(PixelIs(kWidth / 2, kHeight / 2, {0, 0, 0, 255})) << "no bins: nothing";
}
