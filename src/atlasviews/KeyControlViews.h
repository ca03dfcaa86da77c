// atlasviews/KeyControlViews.h
// The three 2D key views, one per orientation of atlasviews/KeyControlBase.h, which does the work.
// GUI thread.
#pragma once

#include "atlasviews/KeyControlBase.h"

// Each of the three classes only fixes the orientation handed to KeyControlBase, whose axes table
// and axial tests make the difference; none adds state or overrides a handler. Here y grows
// downward.
class KeyControlAxial : public KeyControlBase {
 public:
  KeyControlAxial(Control* parent, const std::string& name, int32_t top, int32_t left,
                  int32_t width, int32_t height)
      : KeyControlBase(parent, name, top, left, width, height, KeyOrientation::kAxial) {}
};

// Shows y across and z upward; its drags leave the x components alone.
class KeyControlSagittal : public KeyControlBase {
 public:
  KeyControlSagittal(Control* parent, const std::string& name, int32_t top, int32_t left,
                     int32_t width, int32_t height)
      : KeyControlBase(parent, name, top, left, width, height, KeyOrientation::kSagittal) {}
};

// Shows x across and z upward; its drags leave the y components alone.
class KeyControlCoronal : public KeyControlBase {
 public:
  KeyControlCoronal(Control* parent, const std::string& name, int32_t top, int32_t left,
                    int32_t width, int32_t height)
      : KeyControlBase(parent, name, top, left, width, height, KeyOrientation::kCoronal) {}
};
