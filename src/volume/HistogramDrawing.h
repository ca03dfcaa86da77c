// volume/HistogramDrawing.h
// The two drawings of a volume's histogram in the unit square (x: bin / bin count, y: the bin's
// value 0..1): an outline, one line strip per row, and bars coloured through a texture (the
// volume's transfer texture) at each bin's intensity; in a histogram of several rows the first
// rows draw into their own colour channel and the last into all. Each is recorded once into a
// display list and replayed until the histogram is rebuilt (its revision moves).
//
// Owned by the control that draws the histogram, which must not outlive the histogram it draws.
// GL thread only.
#pragma once

#include "gui/GLDisplayList.h"

class GLTexture;
class Histogram;

class HistogramDrawing {
 public:
  explicit HistogramDrawing(const Histogram& histogram);
  // Nothing for a bin count of 0.
  void DrawOutline();
  void DrawBars(const GLTexture& texture);

 private:
  const Histogram& histogram_;
  GLDisplayList outline_;
  GLDisplayList bars_;
};
