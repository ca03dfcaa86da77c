// gui/ColorKey.h
// The colour picker's HSV wheel: hue is the direction from the centre, saturation the distance
// (as a fraction of the radius), and the value (brightness) and opacity come from the picker's
// sliders. Red lies to the right, green at 120 degrees and blue at 240 degrees counter-clockwise
// on screen; `angle` itself is measured the screen's way, from +x towards +y (downwards), so a
// hue h sits at angle 360 - h degrees.
//
// A click or drag picks the point under the pointer (clamped to the rim) and reports the wheel to
// its parent. GetColor turns the state into a colour by the HSV conversion of the whole degrees of
// hue; the wheel drawn under a point is only an approximation of it.
// Precision: every hue computation runs in double; the state is kept in double, so a colour set
// and read back may still differ by one degree of hue (whole degrees are truncated).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/FixedSizeControl.h"

struct HsvColor {
  double h = 0;  // degrees, 0 <= h < 360
  double s = 0;  // 0 .. 1
  double v = 0;  // 0 .. 1
};

// Red, green and blue from 0 to 1 into hue (degrees), saturation and value.
HsvColor RgbToHsv(double r, double g, double b);

class ColorKey : public FixedSizeControl {
 public:
  // Radius: the smaller of width / 2 and height / 2; centre (radius, radius).
  ColorKey(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);

  // The wheel, the brightness-shaded colour fans and a cross at the chosen point, always opaque.
  void OnDraw() override;
  // When not yet handled: picks the point under the pointer and reports to the parent.
  void OnLeftClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;

  // angle = (360 - hue) degrees, saturation and brightness from the colour, opacity = alpha / 255.
  void SetColor(const ColorRGBA& color);
  // hue = (720 - whole degrees of angle) mod 360, then the HSV conversion; alpha from the opacity.
  ColorRGBA GetColor() const;

  double Angle() const { return angle; }
  double Saturation() const { return saturation; }
  double Brightness() const { return brightness; }
  void SetBrightness(double value) { brightness = value; }
  double Opacity() const { return opacity; }
  void SetOpacity(double value) { opacity = value; }
  double Radius() const { return radius; }

 private:
  void Pick(MouseEventArgs& event);

  double angle = 0;
  double saturation = 0;
  double brightness = 1;
  double opacity = 1;
  double radius;
};
