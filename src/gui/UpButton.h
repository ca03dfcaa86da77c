// gui/UpButton.h
// A small button showing the shared up-arrow picture (resource 124, 16 x 16); see ArrowButton.
// Does not add itself to its parent's children. GUI thread only.
#pragma once

#include "gui/ArrowButton.h"

class UpButton : public ArrowButton {
 public:
  // width or height 0: 16.
  UpButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height)
      : ArrowButton(parent, name, top, left, width, height, 124) {}
};
