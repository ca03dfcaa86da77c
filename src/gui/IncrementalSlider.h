// gui/IncrementalSlider.h
// A Slider that also fills its groove from the start of the track up to the handle, so the
// amount reads at a glance (the main control panel and the master form use it). Everything but
// the drawing is the Slider's (gui/Slider.h). GUI thread only.
#pragma once

#include "gui/Slider.h"

class IncrementalSlider : public Slider {
 public:
  IncrementalSlider(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                    int32_t height, bool horizontal);

  // The fill (white, (24, 24, 24) when disabled) 4 pixels thick along the middle of the groove,
  // from half a cap in to the handle's centre; then the Slider's drawing over it.
  void OnDraw() override;
};
