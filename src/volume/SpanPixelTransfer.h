// volume/SpanPixelTransfer.h
// Maps the values of the next texture uploads from low..high onto 0..1 with the pixel transfer's
// scale and bias, for as long as it lives. Fixed-function texturing draws a texel as it is
// stored, clamped to 0..1; the programs look values up across the volume's value span instead, so
// a volume drawn without a program is stored across that span to look the same (a CT's values
// would otherwise all clamp to white). A span of 0..1 (or an empty one) changes nothing.
// GL thread only; restores the pixel transfer state it changed.
#pragma once

class SpanPixelTransfer {
 public:
  SpanPixelTransfer(float low, float high);
  ~SpanPixelTransfer();
  SpanPixelTransfer(const SpanPixelTransfer&) = delete;
  SpanPixelTransfer& operator=(const SpanPixelTransfer&) = delete;

 private:
  bool active_ = false;
};
