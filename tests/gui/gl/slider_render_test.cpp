// Sliders drawn from their pictures, read back from the frame.
#include <gtest/gtest.h>

#include "gui/Control.h"
#include "gui/IncrementalSlider.h"
#include "gui/Slider.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace slider_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr int kTop = 50;
constexpr int kLeft = 20;
constexpr int kMiddleRow = kTop + 8;

class SliderRender : public GLTestFixture {
 protected:
  // The handle is the only bright blue thing on the slider's middle row: the centre of that run.
  int HandleCentreX() const {
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x) {
      const ColorRGBA p = PixelAt(x, kMiddleRow);
      if (p.b > 140 && p.r > 90) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return first < 0 ? -1 : (first + last) / 2;
  }
};

TEST_F(SliderRender, HandleSitsWhereThePositionPutsIt) {
  // 200 wide with 18-pixel caps: the centre is (int)(182 x position) + 9 + 2 from the left edge.
  struct Case {
    float position;
    int centre;
  };
  const Case cases[] = {{0.0f, kLeft + 11}, {0.5f, kLeft + 102}, {1.0f, kLeft + 193}};
  for (const Case& c : cases) {
    Control root(nullptr, "root", 0, 0, kWidth, kHeight);
    Slider slider(&root, "Level", kTop, kLeft, 200, 16, true);
    root.AddChild(&slider);
    slider.SetPosition(c.position);
    ScopedGuiState state(&root, kWidth, kHeight);
    RenderFrame([&] { root.Render(); }, kBackground);
    EXPECT_NEAR(HandleCentreX(), c.centre, 1) << "position " << c.position;
  }
}

TEST_F(SliderRender, IncrementalSliderFillsTheGrooveUpToTheHandle) {
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  IncrementalSlider slider(&root, "Level", kTop, kLeft, 200, 16, true);
  root.AddChild(&slider);
  slider.SetPosition(0.5f);
  ScopedGuiState state(&root, kWidth, kHeight);
  RenderFrame([&] { root.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(kLeft + 60, kMiddleRow, {255, 255, 255, 255})) << "filled left of the handle";
  EXPECT_TRUE(PixelIs(kLeft + 150, kMiddleRow, kBackground)) << "the hollow groove right of it";

  slider.Disable();
  RenderFrame([&] { root.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(kLeft + 60, kMiddleRow, {24, 24, 24, 255}));
}

}  // namespace

}  // namespace slider_render_test
