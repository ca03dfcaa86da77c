// The transfer-function editor's drawing on llvmpipe: the background, the green window lines
// while there are fewer than two control points, the orange threshold always, and the points'
// polyline instead of the window once there are two. The editor stands at (20, 20), 200 x 100,
// over a window 0.25..0.75 and a threshold at 0.5 (x = 70, 170 and 120).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "../SceneWithVolumes.h"
#include "atlas/WindowHistogram.h"
#include "support/GLTestFixture.h"

namespace {

class WindowHistogramRenderTest : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    root_.AddChild(&editor_);
    volume_ = scene_.Current();
    volume_->SetWindowMinimum(0.25f);
    volume_->SetWindowMaximum(0.75f);
    volume_->scan_threshold = 0.5f;
  }
  void TearDown() override {
    root_.RemoveChild(&editor_);
    GLTestFixture::TearDown();
  }
  // Whether the colour shows on the column's middle rows (the lines are 2 pixels wide).
  bool ColumnShows(int x, ColorRGBA colour) const {
    return AnyPixelIs(x - 2, 50, x + 2, 90, colour, 8);
  }

  static constexpr ColorRGBA kGreen{0, 255, 0, 255};
  static constexpr ColorRGBA kOrange{255, 128, 0, 255};
  static constexpr ColorRGBA kBackground{204, 204, 255, 255};
  SceneWithVolumes scene_{1};
  Control root_{nullptr, "Root", 0, 0, kWidth, kHeight};
  WindowHistogram editor_{&root_, "HistogramView", 20, 20, 200, 100};
  std::shared_ptr<BasicVolumeTexture> volume_;
};

TEST_F(WindowHistogramRenderTest, TheWindowWithFewerThanTwoPointsThePolylineWithTwo) {
  RenderFrame([&] { root_.Render(); });
  EXPECT_TRUE(PixelIs(40, 30, kBackground));
  EXPECT_TRUE(ColumnShows(70, kGreen)) << "window minimum";
  EXPECT_TRUE(ColumnShows(170, kGreen)) << "window maximum";
  EXPECT_TRUE(ColumnShows(120, kOrange)) << "threshold";
  EXPECT_TRUE(PixelIs(5, 5, {0, 0, 0, 255})) << "outside the editor";

  const uint8_t red[4] = {255, 0, 0, 255};
  editor_.AddControlPointAt(red, 0.1f, 0.2f);
  editor_.AddControlPointAt(red, 0.9f, 0.2f);
  RenderFrame([&] { root_.Render(); });
  EXPECT_TRUE(SaveFrame("WindowHistogram.Points.png"));
  EXPECT_FALSE(ColumnShows(70, kGreen)) << "no window lines with two points";
  EXPECT_TRUE(ColumnShows(120, kOrange)) << "the threshold stays";
  // The polyline at opacity 0.2 (y = 20 + 80 = 100) between the points, in black.
  EXPECT_TRUE(AnyPixelIs(90, 98, 100, 102, {0, 0, 0, 255}, 8));
}

}  // namespace
