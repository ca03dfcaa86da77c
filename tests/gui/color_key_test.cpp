// The colour wheel's arithmetic: RGB to HSV, picking by direction and distance, and the colour a
// state gives. Hues are compared within a degree: whole degrees are truncated, so a colour set and
// read back need not come back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gui/ChildActivationLog.h"
#include "gui/ColorKey.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

::testing::AssertionResult Near(const ColorRGBA& actual, const ColorRGBA& expected, int tolerance) {
  // The bytes are promoted to int before subtracting, so a difference may be negative; abs then
  // handles both directions.
  const int d[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
  for (int x : d) {
    if (std::abs(x) > tolerance) {
      // The channels are cast to int because a stream prints a uint8_t as a character.
      return ::testing::AssertionFailure()
             << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", " << int(actual.a)
             << ") instead of (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ", "
             << int(expected.a) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ColorKey, RgbToHsvTable) {
  struct Case {
    double r, g, b;
    double h, s, v;
  };
  // Hue is in degrees, saturation and value run from 0 to 1. Value is the largest channel and
  // saturation the spread divided by it: 1, 0.5, 0.5 gives (1 - 0.5) / 1 = 0.5. Greys have no
  // spread, so hue and saturation are 0, and black must give 0 as well although its largest
  // channel is 0.
  const Case cases[] = {
      {1, 0, 0, 0, 1, 1},       {0, 1, 0, 120, 1, 1},  {0, 0, 1, 240, 1, 1},      {1, 1, 0, 60, 1, 1},
      {1, 0.5, 0, 30, 1, 1},    {1, 0, 1, 300, 1, 1},  {0, 0.5, 0.5, 180, 1, 0.5}, {0.5, 0.5, 0.5, 0, 0, 0.5},
      {0, 0, 0, 0, 0, 0},       {1, 0.5, 0.5, 0, 0.5, 1},
  };
  for (const Case& c : cases) {
    const HsvColor hsv = RgbToHsv(c.r, c.g, c.b);
    EXPECT_NEAR(hsv.h, c.h, 1e-9) << c.r << ", " << c.g << ", " << c.b;
    EXPECT_NEAR(hsv.s, c.s, 1e-9) << c.r << ", " << c.g << ", " << c.b;
    EXPECT_NEAR(hsv.v, c.v, 1e-9) << c.r << ", " << c.g << ", " << c.b;
  }
}

TEST(ColorKey, SettingRedPutsTheAngleAtAFullTurn) {
  ColorKey key(nullptr, "Key", 0, 0, 315, 315);
  key.SetColor({255, 0, 0, 255});
  // RgbToHsv gives red hue 0, but the wheel stores it as a full turn, and reading the colour back
  // from there must still give pure red.
  EXPECT_DOUBLE_EQ(key.Angle(), 2 * kPi);
  EXPECT_DOUBLE_EQ(key.Saturation(), 1);
  EXPECT_DOUBLE_EQ(key.Brightness(), 1);
  EXPECT_DOUBLE_EQ(key.Opacity(), 1);
  EXPECT_EQ(key.GetColor(), (ColorRGBA{255, 0, 0, 255}));
  // Half of 315 is 157.5, cut to whole pixels.
  EXPECT_DOUBLE_EQ(key.Radius(), 157);
}

// A wheel 200 x 200 at (50, 30) in its form: radius 100, centre (150, 130) in the form.
struct Wheel {
  Wheel() { form.AddChild(&key); }
  // Calls the handler directly, without the input dispatch, so x and y are in the form's
  // coordinates and not the wheel's. The handler has to mark the event as handled, and each pick
  // is also reported to the form.
  ColorRGBA PickAt(double x, double y) {
    MouseEventArgs click;
    click.x = x;
    click.y = y;
    key.OnLeftClick(click);
    EXPECT_TRUE(click.handled);
    return key.GetColor();
  }
  // Declared before the key, which takes its address, and so destroyed after it.
  ChildActivationLog form;
  ColorKey key{&form, "Key", 30, 50, 200, 200};
};

TEST(ColorKey, PicksTheHueOfTheDirectionAndTheSaturationOfTheDistance) {
  Wheel wheel;
  // Counter-clockwise on screen from the right: red, yellow-green above, cyan left, violet below.
  struct Case {
    double degrees;  // counter-clockwise on screen
    ColorRGBA colour;
  };
  const Case cases[] = {
      {0, {255, 0, 0, 255}},    {30, {255, 127, 0, 255}},  {60, {255, 255, 0, 255}},  {90, {127, 255, 0, 255}},
      {120, {0, 255, 0, 255}},  {180, {0, 255, 255, 255}}, {240, {0, 0, 255, 255}},   {270, {127, 0, 255, 255}},
      {300, {255, 0, 255, 255}}, {330, {255, 0, 127, 255}},
  };
  for (const Case& c : cases) {
    // The sine is subtracted from y below because y grows downwards on screen: 90 degrees half way
    // out is (150, 80), above the centre.
    const double a = c.degrees * kPi / 180.0;
    // Half way out and then past the rim: the rim clamps the distance.
    const ColorRGBA half = wheel.PickAt(150 + 50 * std::cos(a), 130 - 50 * std::sin(a));
    // 50 of the 100 pixels of radius.
    EXPECT_NEAR(wheel.key.Saturation(), 0.5, 1e-9) << c.degrees;
    const ColorRGBA outside = wheel.PickAt(150 + 300 * std::cos(a), 130 - 300 * std::sin(a));
    EXPECT_DOUBLE_EQ(wheel.key.Saturation(), 1) << c.degrees;
    // One degree of hue moves a ramping channel by up to 4.25.
    EXPECT_TRUE(Near(outside, c.colour, 5)) << c.degrees << " degrees";
    // At saturation 0.5 and full brightness a channel lies midway between its rim value and 255,
    // about c / 2 + 127: 0 becomes 127, 127 becomes 190 and 255 becomes 254. Halving also halves
    // the error from the hue, so a tolerance of 4 is enough.
    const ColorRGBA paler{static_cast<uint8_t>(c.colour.r / 2 + 127), static_cast<uint8_t>(c.colour.g / 2 + 127),
                          static_cast<uint8_t>(c.colour.b / 2 + 127), 255};
    EXPECT_TRUE(Near(half, paler, 4)) << c.degrees << " degrees, half way out";
  }
  // Ten directions with two picks each, and one report for every pick.
  EXPECT_EQ(wheel.form.reports.size(), 20u);
}

TEST(ColorKey, CentreGivesAGreyOfTheBrightness) {
  Wheel wheel;
  wheel.key.SetBrightness(0.4);
  wheel.key.SetOpacity(0.5);
  // 0.4 * 255 is 102, and 0.5 * 255 = 127.5 is cut to 127. The centre has no direction, but at
  // saturation 0 the hue does not matter.
  EXPECT_EQ(wheel.PickAt(150, 130), (ColorRGBA{102, 102, 102, 127}));
  wheel.key.SetBrightness(0);
  // This point on the rim is fully saturated red, so only the brightness can make it black.
  EXPECT_EQ(wheel.PickAt(250, 130), (ColorRGBA{0, 0, 0, 127})) << "black with the opacity kept";
}

TEST(ColorKey, HandledEventsPickNothing) {
  Wheel wheel;
  wheel.key.SetColor({0, 0, 255, 255});
  const ColorRGBA before = wheel.key.GetColor();
  MouseEventArgs click;
  // The wheel's centre, where a pick would turn the blue into white, so an event taken by mistake
  // would show.
  click.x = 150;
  click.y = 130;
  click.handled = true;
  wheel.key.OnLeftDrag(click);
  EXPECT_EQ(wheel.key.GetColor(), before);
  EXPECT_TRUE(wheel.form.reports.empty());
}

TEST(ColorKey, ColoursSetAndReadBackWithinADegree) {
  const ColorRGBA colours[] = {{255, 0, 0, 255},   {128, 0, 0, 255},    {255, 85, 85, 255},  {255, 128, 0, 255},
                               {255, 255, 0, 255}, {0, 255, 0, 255},    {128, 255, 128, 255}, {76, 127, 126, 255},
                               {0, 89, 0, 255},    {0, 255, 255, 255},  {0, 0, 255, 255},    {128, 128, 255, 255},
                               {255, 0, 255, 255}, {255, 255, 255, 255}, {168, 168, 168, 255}, {24, 24, 24, 255},
                               {0, 0, 0, 255},     {10, 200, 90, 128}};
  // One key takes all the colours in turn, so SetColor has to replace the whole state; a grey set
  // after magenta must not keep its saturation.
  ColorKey key(nullptr, "Key", 0, 0, 315, 315);
  for (const ColorRGBA& c : colours) {
    key.SetColor(c);
    // For 10, 200, 90 the hue is 145.26 degrees. Cut to 145, blue reads back as about 89 instead
    // of 90. A lost degree costs at most 4.25, which in whole bytes is at most 5.
    EXPECT_TRUE(Near(key.GetColor(), c, 5)) << int(c.r) << ", " << int(c.g) << ", " << int(c.b);
  }
}

}  // namespace
