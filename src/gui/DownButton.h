// gui/DownButton.h
// A small button showing the shared down-arrow picture (resource 125, 16 x 16); see ArrowButton.
// Does not add itself to its parent's children. GUI thread only.
#pragma once

#include "gui/ArrowButton.h"

class DownButton : public ArrowButton {
 public:
  // width or height 0: 16.
  DownButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height)
      : ArrowButton(parent, name, top, left, width, height, 125) {}
};
