// gui/Spacer.h
// An empty control of fixed size that takes up room in layouts: layouts cannot change its size
// (SetWidth and SetHeight do nothing) and its minimum size is its size.
//
// The four shared spacers (Toolkit().TinySpacer ...) exist for the whole run (made with the toolkit
// context, never attached to a parent, never drawn, never deleted). Forms put the same spacer into as many
// layouts as they like; Clear(true) of a layout skips them.
#pragma once

#include "gui/Control.h"

class Spacer : public Control {
 public:
  Spacer(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
         int32_t height);

  void SetWidth(int32_t width) override;
  void SetHeight(int32_t height) override;
  int32_t MinimumWidth() override;
  int32_t MinimumHeight() override;
};

// True for the four shared spacers.
bool IsSharedSpacer(const Control* control);
