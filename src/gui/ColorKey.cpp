/*
 * Converts between RGB and the wheel's polar state, and draws that state. SetColor fills angle,
 * saturation, brightness and opacity by way of RgbToHsv, and GetColor computes a colour back from
 * them. Pick changes only angle and saturation, then notifies the parent, which can call GetColor
 * for the result.
 */
#include "gui/ColorKey.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rim colour ramps by this much per degree: 255 over 120 degrees.
constexpr double kRamp = 2.125;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// A rim point of the wheel at `degrees`, counter-clockwise on screen.
void RimVertex(double r, int degrees) {
  const double a = Radians(degrees);
  glVertex2d(r + r * std::cos(a), r - r * std::sin(a));
}

// Truncates rather than rounds: 0.5 gives 127, and only 1.0 gives 255. The input must lie in 0 to
// 1 to fit a byte.
uint8_t Channel(double x) { return static_cast<uint8_t>(static_cast<int>(255.0 * x)); }

}  // namespace

// Divides out value, then saturation, so that the largest channel picks a 120 degree section and
// the difference of the other two gives the offset in it. For example, (1, 0.5, 0) gives v 1, s 1
// and h 30.
HsvColor RgbToHsv(double r, double g, double b) {
  HsvColor hsv;
  hsv.v = std::max({r, g, b});
  // Black keeps hue and saturation 0, and greys return below with hue 0; both exits also avoid a
  // division by zero.
  if (hsv.v == 0) return hsv;
  r /= hsv.v;
  g /= hsv.v;
  b /= hsv.v;
  hsv.s = std::max({r, g, b}) - std::min({r, g, b});
  if (hsv.s == 0) return hsv;
  r /= hsv.s;
  g /= hsv.s;
  b /= hsv.s;
  if (r >= g && r >= b) {
    hsv.h = (g - b) * 60.0;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, hence 330.
    if (hsv.h < 0) hsv.h += 360.0;
  } else if (g >= b) {
    hsv.h = (b - r) * 60.0 + 120.0;
  } else {
    hsv.h = (r - g) * 60.0 + 240.0;
  }
  return hsv;
}

ColorKey::ColorKey(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                   int32_t height)
    : FixedSizeControl(parent, name, top, left, width, height), radius(std::min(width / 2, height / 2)) {}

void ColorKey::SetColor(const ColorRGBA& color) {
  const HsvColor hsv = RgbToHsv(color.r / 255.0, color.g / 255.0, color.b / 255.0);
  angle = Radians(360.0 - hsv.h);
  saturation = hsv.s;
  brightness = hsv.v;
  opacity = color.a / 255.0;
}

ColorRGBA ColorKey::GetColor() const {
  const int wholeDegrees = static_cast<int>(angle * 180.0 / kPi);
  // Pick leaves angles from -180 to 180 degrees and SetColor up to 360, so 720 keeps the dividend
  // positive. For -90 whole degrees, 810 % 360 is 90.
  const int hue = (720 - wholeDegrees) % 360;
  const int sector = hue / 60;
  const double f = hue / 60.0 - sector;
  const double v = brightness;
  const double s = saturation;
  // p is the lowest channel, q falls and t rises across the sector. Hue 30 at full saturation and
  // brightness has f 0.5 and t 0.5, which gives (255, 127, 0).
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  return {Channel(r), Channel(g), Channel(b), Channel(opacity)};
}

void ColorKey::Pick(MouseEventArgs& event) {
  if (event.handled) return;
  const double dx = event.x - left - radius;
  const double dy = event.y - top - radius;
  angle = std::atan2(dy, dx);
  // Points beyond the rim keep their direction and count as full saturation, so a drag can leave
  // the disc.
  const double distance = std::clamp(std::sqrt(dx * dx + dy * dy), 0.0, radius);
  saturation = radius > 0 ? distance / radius : 0;
  NotifyParent();
  event.handled = true;
}

void ColorKey::OnLeftClick(MouseEventArgs& event) { Pick(event); }
void ColorKey::OnLeftDrag(MouseEventArgs& event) { Pick(event); }

void ColorKey::OnDraw() {
  DrawBorder(DefaultBorderColor);
  const double r = radius;
  GL::PushMatrix();
  GL::PushAttrib(GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);

  // The fans are opaque and cover the whole disc, so nothing is drawn under them (a disc there
  // would be hidden pixel for pixel and cost as much as the fans).
  glEnable(GL_BLEND);
  glShadeModel(GL_SMOOTH);
  const uint8_t centre = Channel(brightness);
  // Each fan ramps one primary down and the next one up over its 120 degrees.
  for (int fan = 0; fan < 3; ++fan) {
    glBegin(GL_TRIANGLE_FAN);
    glColor4ub(centre, centre, centre, 255);
    glVertex2d(r, r);
    for (int degree = 120 * fan; degree <= 120 * (fan + 1); ++degree) {
      // At 30 degrees rising is 0.25 and falling 0.75. Neighbouring fans meet in the same pure
      // primary, so no seam shows.
      const double rising = kRamp * (degree - 120 * fan) / 255.0;
      const double falling = 1.0 - rising;
      double rgb[3] = {0, 0, 0};
      rgb[fan] = falling;
      rgb[(fan + 1) % 3] = rising;
      glColor4d(rgb[0] * brightness, rgb[1] * brightness, rgb[2] * brightness, 1.0);
      RimVertex(r, degree);
    }
    glEnd();
  }

  // The angle already runs downwards like screen y, so the sine is added here, while RimVertex
  // subtracts it.
  const double px = r + r * saturation * std::cos(angle);
  const double py = r + r * saturation * std::sin(angle);
  glColor4ub(255, 255, 255, 255);
  glLineWidth(0.5f);
  glBegin(GL_LINES);
  glVertex2d(px + 4, py);
  glVertex2d(px - 4, py);
  glVertex2d(px, py + 4);
  glVertex2d(px, py - 4);
  glEnd();
  // Line width is not covered by the attribute groups pushed above, so it is reset by hand.
  glLineWidth(1.0f);

  GL::PopAttrib();
  GL::PopMatrix();
}
