/*
 * Animates a busy stripe and draws it with a message below. Updates advance the bar's phase, and
 * drawing turns that phase into one or two stripe pieces. Each bar has its own phase, but the time
 * of the last step is common to all bars.
 */
#include "gui/ProgressBarControl.h"

#include <GL/glew.h>

#include "gui/ToolkitContext.h"
#include "platform/Clock.h"

namespace {

constexpr int64_t kStepMilliseconds = 10;

// The clock reading of the last stripe step of any bar; none until the first update.
struct StripeClock {
  bool read = false;
  int64_t lastStep = 0;
};

StripeClock& TheStripeClock() {
  static StripeClock clock;
  return clock;
}

// The colour's own alpha is ignored; 255 is always used.
void Color(const ColorRGBA& color) { glColor4ub(color.r, color.g, color.b, 255); }

// The corners go round the rectangle in order; a crosswise order would not give a plain rectangle.
void Quad(double x0, double y0, double x1, double y1) {
  glBegin(GL_QUADS);
  glVertex2d(x0, y0);
  glVertex2d(x0, y1);
  glVertex2d(x1, y1);
  glVertex2d(x1, y0);
  glEnd();
}

}  // namespace

// At phase 90 and width 200, p is 0.9: the pieces are 0 to 30 and 180 to 200, together 50, still a
// quarter of the bar.
std::vector<StripePiece> ProgressStripe(int32_t phase, double width) {
  const double p = phase / 100.0;
  if (phase <= 75) return {{width * p, width * (p + 0.25)}};
  return {{0.0, width * (p - 0.75)}, {width * p, width}};
}

ProgressBarControl::ProgressBarControl(Control* parent, const std::string& name, int32_t top, int32_t left,
                                       int32_t width, int32_t height)
    : Control(parent, name, top, left, width, height) {}

ProgressBarControl::~ProgressBarControl() = default;

void ProgressBarControl::Restart(int32_t newTotal) {
  ScopedLock hold(lock);
  // With a total of 0 the two are equal, which is the condition for moving and drawing the stripe;
  // after any other total it is neither moved nor drawn.
  value = 0;
  total = newTotal;
}

void ProgressBarControl::SetMessage(const std::string& message) {
  // The tree lock first, as the update and draw passes take it before the bar's lock.
  ScopedLock tree(Toolkit().GuiTreeLock);
  ScopedLock hold(lock);
  const int32_t messageWidth = Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(message) : 0;
  // 20 pixels are kept free beside the message: a parent 300 wide holds one of up to 280, and one
  // of 281 widens it to 301.
  if (parent != nullptr && parent->GetWidth() - 20 < messageWidth) {
    const int32_t windowWidth = Toolkit().Window.Width;
    // A message wider than the window wraps the width around; a window of no width cannot.
    const int32_t widened = messageWidth + 20;
    parent->SetWidth(windowWidth > 0 ? widened % windowWidth : widened);
    parent->Relayout();
  }
  text = message;
}

void ProgressBarControl::OnUpdate() {
  ScopedLock hold(lock);
  StripeClock& clock = TheStripeClock();
  const int64_t now = platform::MonotonicMilliseconds();
  // The first update only starts the clock, so the elapsed time is 0 and no step is taken yet.
  if (!clock.read) {
    clock.read = true;
    clock.lastStep = now;
  }
  if (value == total && now - clock.lastStep > kStepMilliseconds) {
    clock.lastStep = now;
    phase = (phase + 1) % 100;
  }
}

void ProgressBarControl::OnDraw() {
  ScopedLock hold(lock);
  // The bar's height comes from the font, so without one there is nothing to draw.
  if (!Toolkit().DefaultFont) return;
  const double h = Toolkit().DefaultFont->LineHeight();
  const double w = width;
  glLineWidth(1.25f);
  Color({0, 0, 0, 255});
  glBegin(GL_LINE_STRIP);
  glVertex2d(0, 0);
  glVertex2d(0, h);
  glVertex2d(w, h);
  glVertex2d(w, 0);
  glVertex2d(0, 0);
  glEnd();
  glLineWidth(1.0f);
  Color(TintColor);
  Quad(0, 0, w, h);
  if (value == total) {
    Color(kProgressStripeColor);
    for (const StripePiece& piece : ProgressStripe(phase, w)) Quad(piece.x0, 0, piece.x1, h);
  }
  Color(TintColor);
  Toolkit().DefaultFont->DrawText(text, width / 2 - Toolkit().DefaultFont->TextWidth(text) / 2, h + 5);
}

int32_t ProgressBarControl::Phase() {
  ScopedLock hold(lock);
  return phase;
}

// Returns a copy made while the lock is held, so a SetMessage on another thread cannot change the
// text during the copying.
std::string ProgressBarControl::Message() {
  ScopedLock hold(lock);
  return text;
}
