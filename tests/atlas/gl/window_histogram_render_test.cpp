// The transfer-function editor's drawing on llvmpipe: the background, the green window lines
// while there are fewer than two control points, the orange threshold always, and the points'
// polyline instead of the window once there are two. The editor stands at (20, 20), 200 x 100,
// over a window 0.25..0.75 and a threshold at 0.5 (x = 70, 170 and 120).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "../SceneWithVolumes.h"
#include "atlasviews/WindowHistogram.h"
#include "gui/ScopedMonoFonts.h"
#include "support/CtBlocks.h"
#include "support/GLTestFixture.h"
#include "support/VolumeProgramsFixture.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/SeriesSet.h"
#include "volume/ShaderManager.h"
#include "volume/TransferFunctionPreset.h"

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

// The editor over the tiny CT (-1024, 1000 and 3071 HU), uploaded with programs so that its
// transfer table is built. Only the middle block's bin shows: the histogram clears its end bins.
class CtEditorRenderTest : public VolumeProgramsFixture {
 protected:
  void SetUp() override {
    VolumeProgramsFixture::SetUp();
    if (HasFatalFailure()) return;
    BasicVolumeTexture::ShaderSlots().clear();
    series_ = std::make_shared<SeriesSet>();
    ASSERT_TRUE(series_->SetImageData("ct", *CtBlocks()));
    scene_.set->AddVolume(series_);
    ASSERT_TRUE(series_->IsUploaded());
    ASSERT_EQ(scene_.Current(), series_);
    root_.AddChild(&editor_);
  }
  void TearDown() override {
    root_.RemoveChild(&editor_);
    scene_.set->ClearVolumes(false);
    series_.reset();
    BasicVolumeTexture::ShaderSlots().clear();
    TheShaderList().reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }
  // The columns of the row (the editor's middle row unless given) whose pixel passes `wanted`,
  // inside the editor.
  template <typename Wanted>
  std::vector<int> Columns(Wanted wanted, int row = kMiddleRow) const {
    std::vector<int> found;
    for (int x = kLeft + 4; x < kLeft + kSide - 4; ++x)
      if (wanted(PixelAt(x, row))) found.push_back(x);
    return found;
  }
  // Those within `reach` pixels of x.
  static std::vector<int> Near(const std::vector<int>& columns, double x, double reach) {
    std::vector<int> near;
    std::copy_if(columns.begin(), columns.end(), std::back_inserter(near),
                 [&](int c) { return std::abs(c - x) <= reach; });
    return near;
  }
  static double Centre(const std::vector<int>& columns) {
    return (columns.front() + columns.back()) / 2.0;
  }

  static constexpr int kLeft = 20, kSide = 200, kMiddleRow = 70;
  SceneWithVolumes scene_{1};
  Control root_{nullptr, "Root", 0, 0, kWidth, kHeight};
  WindowHistogram editor_{&root_, "HistogramView", 20, kLeft, kSide, 100};
  std::shared_ptr<SeriesSet> series_;
};

TEST_F(CtEditorRenderTest, WindowLinePointAndHistogramBinOfOneValueLineUp) {
  // Over a CT the editor drew the window, the threshold and the points at value / 255 as if the
  // span were 0..1: off the control, far right of the histogram bin of the same value. Now all of
  // them are placed across the span: a value's line, its point and its bin share one column.
  // A window at the left edge keeps its lines off the bin, which then shows white.
  series_->SetWindowMaximum(Stored(-1000.0f));
  series_->ApplyTransferFunction();
  RenderFrame([&] { editor_.Render(); });
  const auto bar = Columns([](ColorRGBA c) { return !(c == ColorRGBA{204, 204, 255, 255}); });
  ASSERT_FALSE(bar.empty()) << "the middle block's bin";
  EXPECT_LE(bar.back() - bar.front(), 3) << "one bin, a few pixels wide at most";
  const double bin_column = Centre(bar);
  EXPECT_NEAR(bin_column, kLeft + kSide * (1000.0 + 1024) / 4095, 1.5);

  series_->SetWindowMaximum(Stored(3071.0f));
  series_->SetWindowMinimum(Stored(1000.0f));
  series_->ApplyTransferFunction();
  RenderFrame([&] { editor_.Render(); });
  // The window's diagonal crosses this row 50 pixels further right.
  const auto green =
      Near(Columns([](ColorRGBA c) { return c.g > 200 && c.r < 60 && c.b < 60; }), bin_column, 10);
  ASSERT_FALSE(green.empty()) << "the window minimum's line";
  EXPECT_NEAR(Centre(green), bin_column, 1.5);

  // A red point at 1000 HU and a blue one at 3071: the red square is centred on the bin, and the
  // table entry of that bin's value is the red point's colour.
  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  series_->AddControlPoint(MakeTransferFunctionPreset(Stored(1000.0f), 0.5f, red));
  series_->AddControlPoint(MakeTransferFunctionPreset(Stored(3071.0f), 0.5f, blue));
  series_->ApplyTransferFunction();
  RenderFrame([&] { editor_.Render(); });
  EXPECT_TRUE(SaveFrame("WindowHistogram.CtPoints.png"));
  // Two rows above the polyline through the points, which is black too.
  const auto black =
      Columns([](ColorRGBA c) { return c.r < 40 && c.g < 40 && c.b < 40; }, kMiddleRow - 2);
  const auto square = Near(black, bin_column, 8);
  ASSERT_FALSE(square.empty()) << "the point's square at the bin";
  EXPECT_GE(square.back() - square.front(), 5) << "both sides of the 6-pixel square, not the bin";
  EXPECT_NEAR(Centre(square), bin_column, 1.5);
  const auto& rows = series_->GetHistogram().Rows();
  const auto bin = std::max_element(rows[0].begin(), rows[0].end()) - rows[0].begin();
  const TransferEntry entry = series_->TransferTable().at(static_cast<std::size_t>(bin));
  EXPECT_EQ(entry.r, 1.0f);
  EXPECT_EQ(entry.b, 0.0f);
}

TEST_F(CtEditorRenderTest, ValuesAreWrittenInTheSeriesUnits) {
  // The span's ends at the bottom corners and the threshold at the top, in HU: "-1024" is five
  // characters of 8 pixels from the left edge, "3071" four from the right one.
  ScopedMonoFonts fonts;
  RenderFrame([&] { editor_.Render(); });
  EXPECT_TRUE(SaveFrame("WindowHistogram.CtLabels.png"));
  const int bottom = 20 + 100 - 2 - ScopedMonoFonts::kLine;
  const ColorRGBA black{0, 0, 0, 255}, orange{255, 128, 0, 255};
  EXPECT_TRUE(AnyPixelIs(kLeft + 2, bottom, kLeft + 2 + 5 * 8, bottom + 16, black, 60)) << "-1024";
  EXPECT_FALSE(AnyPixelIs(kLeft + 4 + 5 * 8, bottom + 4, kLeft + 90, bottom + 12, black, 60));
  EXPECT_TRUE(
      AnyPixelIs(kLeft + kSide - 2 - 4 * 8, bottom, kLeft + kSide - 3, bottom + 16, black, 60))
      << "3071";
  EXPECT_TRUE(AnyPixelIs(kLeft + 3, 22, kLeft + 3 + 5 * 8, 38, orange, 60)) << "the threshold";
}

}  // namespace
