// The colour wheel as drawn: red to the right, green and blue a third and two thirds of a turn
// counter-clockwise, white in the centre, and always opaque.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/ColorKey.h"
#include "gui/Control.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace color_key_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr double kPi = 3.14159265358979323846;

class ColorKeyRender : public GLTestFixture {
 protected:
  // The pixel at `fraction` of the radius from the centre, `degrees` counter-clockwise on screen.
  ColorRGBA At(double degrees, double fraction) const {
    const double a = degrees * kPi / 180.0;
    return PixelAt(static_cast<int>(kCentreX + fraction * kRadius * std::cos(a)),
                   static_cast<int>(kCentreY - fraction * kRadius * std::sin(a)));
  }
  static constexpr int kLeft = 60, kTop = 20, kRadius = 100;
  static constexpr int kCentreX = kLeft + kRadius, kCentreY = kTop + kRadius;
};

TEST_F(ColorKeyRender, PrimariesLieInTheirDirectionsAroundAWhiteCentre) {
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  ColorKey key(&root, "Key", kTop, kLeft, 2 * kRadius, 2 * kRadius);
  root.AddChild(&key);
  key.SetColor({255, 255, 255, 255});  // the chosen point (and its cross) in the centre
  ScopedGuiState state(&root, kWidth, kHeight);
  Toolkit().Window.GuiAlpha = 64;  // the wheel ignores the GUI opacity
  RenderFrame([&] { root.Render(); }, kBackground);

  // Beside the centre's cross: the colours mix in within a few pixels of it.
  EXPECT_TRUE(PixelIs(kCentreX + 2, kCentreY + 2, {255, 255, 255, 255}, 10)) << "white centre";
  struct Case {
    double degrees;
    const char* name;
    int channel;  // 0 red, 1 green, 2 blue
  };
  const Case cases[] = {{0, "red", 0}, {120, "green", 1}, {240, "blue", 2}};
  for (const Case& c : cases) {
    const ColorRGBA p = At(c.degrees, 0.85);
    const int channels[] = {p.r, p.g, p.b};
    EXPECT_GT(channels[c.channel], 230) << c.name << ": " << int(p.r) << ", " << int(p.g) << ", " << int(p.b);
    for (int other = 0; other < 3; ++other) {
      if (other == c.channel) continue;
      EXPECT_LT(channels[other], 60) << c.name << " channel " << other;
    }
  }
  EXPECT_TRUE(PixelIs(kLeft + 5, kTop + 5, kBackground)) << "outside the disc, inside the control";
}

TEST_F(ColorKeyRender, BrightnessDarkensTheWheel) {
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  ColorKey key(&root, "Key", kTop, kLeft, 2 * kRadius, 2 * kRadius);
  root.AddChild(&key);
  key.SetColor({255, 255, 255, 255});
  key.SetBrightness(0.5);
  ScopedGuiState state(&root, kWidth, kHeight);
  RenderFrame([&] { root.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(kCentreX + 2, kCentreY + 2, {127, 127, 127, 255}, 6));
  const ColorRGBA red = At(0, 0.85);
  EXPECT_NEAR(red.r, 127 * 0.85 + 127 * 0.15, 6);
}

}  // namespace

}  // namespace color_key_render_test
