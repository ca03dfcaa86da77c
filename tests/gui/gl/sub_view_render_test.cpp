// Scrolled views: content shifted by the offsets and clipped to the area left of and above the bars.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/Control.h"
#include "gui/SubView.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace sub_view_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
const ColorRGBA kColours[] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};

// A control that fills its rectangle with one colour.
class Swatch : public Control {
 public:
  Swatch(Control* parent, int width, int height, ColorRGBA color)
      : Control(parent, "swatch", 0, 0, width, height), color_(color) {}
  void OnDraw() override { FillRect(color_); }

 private:
  ColorRGBA color_;
};

// A 200 x 100 view at window (60, 60) holding four 200 x 40 swatches (160 high): the vertical bar
// shows, and the swatches reach under it.
class SubViewRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    root.AddChild(&view);
    view.SetClip(true);
    for (const ColorRGBA& colour : kColours) view.AddContentChild(new Swatch(&view, 200, 40, colour));
  }
  Control root{nullptr, "root", 0, 0, kWidth, kHeight};
  SubView view{nullptr, "View", 60, 60, 200, 100, false, 0, 0};
  ScopedGuiState state{&root, kWidth, kHeight};
};

TEST_F(SubViewRender, ChildHalfScrolledOutIsClippedToTheVisibleArea) {
  const int barWidth = view.VerticalBar().GetWidth();
  // Scroll until the first swatch is half out at the top.
  const int travel = view.HorizontalBar().GetHeight() + 160 - 100;
  view.VerticalBar().SetPosition(20.5f / static_cast<float>(travel));
  ASSERT_EQ(view.VerticalOffset(), 20);
  RenderFrame([&] { root.Render(); }, kBackground);

  EXPECT_TRUE(PixelIs(100, 61, kColours[0])) << "the half still in view";
  EXPECT_TRUE(PixelIs(100, 78, kColours[0]));
  EXPECT_TRUE(PixelIs(100, 82, kColours[1])) << "the next swatch moved up by the offset";
  EXPECT_TRUE(PixelIs(100, 58, kBackground)) << "the half above the view is cut off";
  EXPECT_TRUE(PixelIs(100, 45, kBackground));
  // Left of the vertical bar the swatches show; where the bar stands they are cut off.
  EXPECT_TRUE(PixelIs(60 + 200 - barWidth - 2, 90, kColours[1]));
  EXPECT_FALSE(PixelIs(60 + 200 - barWidth + 1, 90, kColours[1]));
  EXPECT_FALSE(PixelIs(60 + 200 - 2, 90, kColours[1]));
}

TEST_F(SubViewRender, AChildThatClipsItselfIsClippedWhereItIsDrawn) {
  // A child's own scissor box once stood where the child would be unscrolled, so a scrolled child
  // that clips itself (a text box) was cut away where it was drawn.
  for (Control* swatch : view.Children()) swatch->SetClip(true);
  const int travel = view.HorizontalBar().GetHeight() + 160 - 100;
  view.VerticalBar().SetPosition(20.5f / static_cast<float>(travel));
  ASSERT_EQ(view.VerticalOffset(), 20);
  RenderFrame([&] { root.Render(); }, kBackground);

  EXPECT_TRUE(PixelIs(100, 82, kColours[1])) << "drawn at window y 80..120 and clipped there";
  EXPECT_TRUE(PixelIs(100, 118, kColours[1]));
  EXPECT_TRUE(PixelIs(100, 122, kColours[2]));
}

TEST_F(SubViewRender, ChildScrolledCompletelyOutIsNotDrawn) {
  view.VerticalBar().SetPosition(1.0f);  // shifted up by more than the first swatch's height
  RenderFrame([&] { root.Render(); }, kBackground);
  for (int y : {20, 40, 58}) EXPECT_TRUE(PixelIs(100, y, kBackground)) << "y " << y;
  // The travel counts the hidden horizontal bar's height: the last swatch ends that far above the
  // view's bottom.
  const int line = view.HorizontalBar().GetHeight();
  EXPECT_TRUE(PixelIs(100, 160 - line - 5, kColours[3])) << "the last swatch at the bottom";
  EXPECT_TRUE(PixelIs(100, 160 - line + 2, kBackground));
}

}  // namespace

}  // namespace sub_view_render_test
