// gui/FixedSizeControl.h
// A control whose size layouts neither stretch nor squeeze: every size answer is its own width or
// height. Base of buttons, check boxes and the colour picker's wheel and swatches. GUI thread.
#pragma once

#include "gui/Control.h"

class FixedSizeControl : public Control {
 public:
  using Control::Control;

  int32_t WidthAtLeast(int32_t) override { return width; }
  int32_t MinimumWidth() override { return width; }
  int32_t HeightAtLeast(int32_t) override { return height; }
  int32_t MinimumHeight() override { return height; }
};
