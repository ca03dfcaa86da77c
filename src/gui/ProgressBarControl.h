// gui/ProgressBarControl.h
// A busy bar: a blue stripe a quarter of the bar wide runs from left to right (wrapping around
// at the end) while work goes on, with a line of text centred under the bar saying which step is
// running. It shows activity, not an amount: the stripe moves while the value equals the total,
// and the program always starts it with a total of 0. The stripe advances one hundredth of the
// width per step, at most one step per update and at least 11 milliseconds apart (one clock
// reading shared by all bars), so it crosses the bar in no less than 1.1 seconds.
//
// Owned by its ProgressBarForm. Threads: the counters and the text are read and written under the
// bar's lock; SetMessage may run on a worker thread (it also takes the GUI-tree lock, before the
// bar's lock, to lay the form out). Update and drawing are GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Control.h"

// The outline is black, the body white, the stripe this colour, the message white; alpha 255.
inline constexpr ColorRGBA kProgressStripeColor{0, 0, 250, 255};

// One piece of the stripe, from x0 to x1 in pixels of a bar `width` wide.
struct StripePiece {
  double x0, x1;
};
// Phase 0 to 75: one piece from width * p to width * (p + 0.25), p = phase / 100; phase 76 to 99:
// wrapped into (0, width * (p - 0.75)) and (width * p, width).
std::vector<StripePiece> ProgressStripe(int32_t phase, double width);

class ProgressBarControl : public Control {
 public:
  ProgressBarControl(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                     int32_t height);
  ~ProgressBarControl() override;

  // Value 0 and the new total.
  void Restart(int32_t total);
  // Widens the parent to the message width + 20 when the message does not fit (wrapping around
  // the window width) and lays it out again; then stores the text. Any thread.
  void SetMessage(const std::string& message);

  // Advances the stripe by one step when value equals total and more than 10 milliseconds passed
  // since the last step of any bar.
  void OnUpdate() override;
  // Outline, body and stripe one DefaultFont line high, whatever the bar's own height; the message
  // centred 5 pixels below.
  void OnDraw() override;

  int32_t Phase();
  std::string Message();

 private:
  int32_t value = 0;
  int32_t phase = 0;
  int32_t total = 0;
};
