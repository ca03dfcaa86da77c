// The transfer-function editor without a graphics card: its hit tests as tables, then the pointer
// through the real input dispatch over a scene with one volume (the editor at (100, 100), 200 x
// 100 pixels, so one pixel is 0.005 across and 0.01 up).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "SceneWithVolumes.h"
#include "atlasviews/WindowHistogram.h"
#include "gui/ColorForm.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace {

TEST(WindowHistogramHitTest, MarkersWithinSixPixelsTheNearerWinningTiesKeepingTheThreshold) {
  // Width 64: the tolerance is 6 / 64 = 0.09375; the values are exact in binary.
  struct Case {
    double x;
    float threshold, minimum, maximum;
    bool edit;
    int32_t expected;
  };
  const Case cases[] = {
      {0.5, 0.5f, 0.0f, 1.0f, false, WindowHistogram::kThreshold},
      {0.5, 0.4375f, 0.5625f, 1.0f, false, WindowHistogram::kThreshold},  // a tie
      {0.5, 0.4375f, 0.53125f, 1.0f, false, WindowHistogram::kWindowMinimum},
      {0.5, 0.0f, 0.4375f, 0.53125f, false, WindowHistogram::kWindowMaximum},
      {0.5, 0.0f, 0.5f, 1.0f, true, WindowHistogram::kNoMarker},  // edit mode: threshold only
      {0.5, 0.4375f, 0.5f, 1.0f, true, WindowHistogram::kThreshold},
      {0.5, 0.5f + 7.0f / 64, 0.5f - 7.0f / 64, 1.0f, false, WindowHistogram::kNoMarker},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowHistogram::HitTestMarker(c.x, 64, c.threshold, c.minimum, c.maximum, c.edit),
              c.expected)
        << c.x << " " << c.threshold << " " << c.minimum << " " << c.maximum << " " << c.edit;
}

TEST(WindowHistogramHitTest, ThePointNearerHorizontallyWinsAndATieKeepsTheLowerPosition) {
  const uint8_t black[4] = {0, 0, 0, 255};
  const auto low = MakeTransferFunctionPreset(0.5f, 0.5f, black);
  const auto high = MakeTransferFunctionPreset(0.5625f, 0.5f, black);
  const TransferFunctionPresetList sorted = {low, high};
  // Width and height 64: 6 pixels are 0.09375 each way.
  EXPECT_EQ(WindowHistogram::FindPresetAt(sorted, 0.5, 0.5, 64, 64), low);
  EXPECT_EQ(WindowHistogram::FindPresetAt(sorted, 0.546875, 0.5, 64, 64), high);
  EXPECT_EQ(WindowHistogram::FindPresetAt(sorted, 0.53125, 0.5, 64, 64), low) << "a tie";
  EXPECT_EQ(WindowHistogram::FindPresetAt(sorted, 0.5, 0.625, 64, 64), nullptr) << "too high";
  EXPECT_EQ(WindowHistogram::FindPresetAt({}, 0.5, 0.5, 64, 64), nullptr);
}

class WindowHistogramTest : public testing::Test {
 protected:
  void SetUp() override {
    editor_.SetScene(&scene_);
    volume_ = scene_.Current();
    ASSERT_NE(volume_, nullptr);
    volume_->scan_threshold = 0.0f;
    volume_->SetWindowMinimum(0.25f);
    volume_->SetWindowMaximum(0.75f);
  }
  // Window pixels of the unit point (x, y).
  static int PixelX(double x) { return 100 + static_cast<int>(x * 200); }
  static int PixelY(double y) { return 100 + static_cast<int>((1 - y) * 100); }
  // Right click at the point, then a click on the menu's first or second row.
  void ChooseFromMenu(int x, int y, int row) {
    input_.RightClickAt(x, y);
    ASSERT_NE(Toolkit().Input.capture, nullptr) << "a menu opened";
    auto* menu = static_cast<Menu*>(Toolkit().Input.capture);
    input_.LeftClickAt(menu->GetLeft() + 10, menu->GetTop() + row * kLine + kLine / 2);
  }
  void EnterEditMode() {
    ChooseFromMenu(PixelX(0.9), PixelY(0.5), 0);
    ASSERT_TRUE(editor_.EditMode());
  }

  static constexpr int kLine = ScopedMonoFonts::kLine;
  ScopedMonoFonts font_;
  SceneWithVolumes scene_{1};
  Control root_{nullptr, "Root", 0, 0, 800, 600};
  ScopedGuiState gui_{&root_, 800, 600};
  ScriptedInput input_;
  WindowHistogram editor_{&root_, "HistogramView", 100, 100, 200, 100};
  std::shared_ptr<BasicVolumeTexture> volume_;
};

TEST_F(WindowHistogramTest, ClicksAddPointsOnlyInEditModeAndNeverOnAPoint) {
  root_.AddChild(&editor_);
  input_.LeftClickAt(PixelX(0.5), PixelY(0.5));
  EXPECT_TRUE(volume_->GetControlPoints().empty()) << "outside edit mode";

  EnterEditMode();
  input_.LeftClickAt(PixelX(0.5), PixelY(0.5));
  auto points = volume_->GetControlPoints();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0]->position, 0.5, 0.006);
  EXPECT_NEAR(points[0]->opacity, 0.5, 0.011);
  EXPECT_EQ(points[0]->color[3], 255) << "opaque";

  input_.LeftClickAt(PixelX(0.5) + 2, PixelY(0.5) + 2);
  EXPECT_EQ(volume_->GetControlPoints().size(), 1u) << "a click on a point adds none";

  // A second point's colour comes from the editor's own generator, not a reseeded global one.
  input_.LeftClickAt(PixelX(0.8), PixelY(0.2));
  points = volume_->GetControlPoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NE(std::vector<uint8_t>(points[0]->color, points[0]->color + 3),
            std::vector<uint8_t>(points[1]->color, points[1]->color + 3));
  root_.RemoveChild(&editor_);
}

TEST_F(WindowHistogramTest, DragsAreClampedToTheUnitSquare) {
  root_.AddChild(&editor_);
  EnterEditMode();
  input_.LeftClickAt(PixelX(0.5), PixelY(0.5));
  ASSERT_EQ(volume_->GetControlPoints().size(), 1u);
  const auto point = volume_->GetControlPoints()[0];
  input_.LeftDrag(PixelX(0.5), PixelY(0.5), 700, 20, 5);  // far right and above the editor
  EXPECT_EQ(point->position, 1.0f);
  EXPECT_EQ(point->opacity, 1.0f);
  input_.LeftDrag(PixelX(1.0) - 1, PixelY(1.0), 5, 590, 5);
  EXPECT_EQ(point->position, 0.0f);
  EXPECT_EQ(point->opacity, 0.0f);

  // Out of edit mode the window minimum is grabbed; dragged past the maximum it pushes it along.
  ChooseFromMenu(PixelX(0.9), PixelY(0.9), 0);  // "Save Transfer Function"
  ASSERT_FALSE(editor_.EditMode());
  input_.MoveTo(PixelX(0.25), PixelY(0.5));  // the first move after a menu closes ends there
  input_.LeftDrag(PixelX(0.25), PixelY(0.5), PixelX(0.9), PixelY(0.5), 4);
  EXPECT_NEAR(volume_->GetWindowMinimum(), 0.9, 0.006);
  EXPECT_GE(volume_->GetWindowMaximum(), volume_->GetWindowMinimum());
  // The threshold, dragged below the editor's left edge, stops at 0.
  volume_->scan_threshold = 0.5f;
  input_.LeftDrag(PixelX(0.5), PixelY(0.5), 10, PixelY(0.5), 4);
  EXPECT_EQ(volume_->scan_threshold, 0.0f);
  root_.RemoveChild(&editor_);
}

TEST_F(WindowHistogramTest, RemovePresetOnThePointBeingRecolouredClosesThePicker) {
  ColorForm picker(&root_, "ColorForm", 250, 250, 350, 250);
  TheColorForm() = &picker;
  root_.AddChild(&editor_);
  EnterEditMode();
  input_.LeftClickAt(PixelX(0.5), PixelY(0.5));
  input_.LeftClickAt(PixelX(0.2), PixelY(0.2));
  ASSERT_EQ(volume_->GetControlPoints().size(), 2u);
  const auto point = volume_->GetControlPoints()[1];

  input_.RightClickAt(PixelX(0.5), PixelY(0.5));
  ASSERT_EQ(Toolkit().Input.capture, editor_.PresetMenu());
  EXPECT_EQ(editor_.MenuPoint(), point);
  input_.RightClickAt(10, 10);  // closes the menu
  editor_.OnChangeColor("Change Color", &editor_);
  EXPECT_FALSE(picker.IsHidden());
  editor_.OnRemovePreset("Remove Preset", &editor_);
  EXPECT_TRUE(picker.IsHidden());
  ASSERT_EQ(volume_->GetControlPoints().size(), 1u);
  EXPECT_NE(volume_->GetControlPoints()[0], point);
  EXPECT_EQ(editor_.MenuPoint(), nullptr);
  TheColorForm() = nullptr;
  root_.RemoveChild(&editor_);
}

TEST_F(WindowHistogramTest, ClearEmptiesThePointsAndWithoutAVolumeDoesNothing) {
  const uint8_t red[4] = {255, 0, 0, 255};
  editor_.AddControlPointAt(red, 0.2f, 0.2f);
  editor_.AddControlPointAt(red, 0.8f, 0.8f);
  ASSERT_EQ(volume_->GetControlPoints().size(), 2u);
  editor_.OnClearTransferFunction("");
  EXPECT_TRUE(volume_->GetControlPoints().empty());

  editor_.AddControlPointAt(red, 0.2f, 0.2f);
  scene_.set->SetCurrentIndex(5);  // no current volume
  editor_.OnClearTransferFunction("");
  EXPECT_EQ(volume_->GetControlPoints().size(), 1u);
  editor_.SetScene(nullptr);  // no scene at all
  editor_.OnClearTransferFunction("");
  editor_.AddControlPointAt(red, 0.5f, 0.5f);
  EXPECT_EQ(volume_->GetControlPoints().size(), 1u);
}

TEST_F(WindowHistogramTest, OverACtSpanDragsReachTheSpansEndsAndPointsKeepValues) {
  // Over a CT (span -1024..3071 HU, kept / 255) a drag to the left edge set the window minimum
  // and the threshold to 0, that is 0 HU: fat, lung and air could not be shown. Now the editor's
  // edges are the span's ends and a drag there reaches them.
  const float low = -1024.0f / 255, high = 3071.0f / 255;
  volume_->SetValueSpan(low, high);
  volume_->SetWindowMinimum(-600.0f / 255);
  volume_->SetWindowMaximum(900.0f / 255);
  volume_->scan_threshold = 400.0f / 255;
  root_.AddChild(&editor_);
  const auto at = [&](float value) { return PixelX((value - low) / (high - low)); };
  const struct {
    const char* what;
    float from;
    std::function<float()> reached;
  } drags[] = {
      {"window minimum", -600.0f / 255, [&] { return volume_->GetWindowMinimum(); }},
      {"threshold", 400.0f / 255, [&] { return volume_->scan_threshold; }},
  };
  for (const auto& drag : drags) {
    SCOPED_TRACE(drag.what);
    input_.MoveTo(at(drag.from), PixelY(0.5));
    input_.LeftDrag(at(drag.from), PixelY(0.5), 10, PixelY(0.5), 4);  // past the left edge
    EXPECT_EQ(drag.reached(), low);
  }
  EXPECT_NEAR(volume_->GetWindowMaximum(), 900.0f / 255, 1e-5f) << "untouched";

  // A point clicked in at the middle keeps the middle value of the span; dragged to the right
  // edge it reaches the span's high end.
  EnterEditMode();
  input_.LeftClickAt(PixelX(0.5), PixelY(0.5));
  ASSERT_EQ(volume_->GetControlPoints().size(), 1u);
  const auto point = volume_->GetControlPoints()[0];
  EXPECT_NEAR(point->position, (low + high) / 2, (high - low) * 0.006f);
  input_.LeftDrag(PixelX(0.5), PixelY(0.5), 700, PixelY(0.5), 4);
  EXPECT_EQ(point->position, high);
  root_.RemoveChild(&editor_);
}

}  // namespace
