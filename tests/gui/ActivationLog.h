// A form stand-in that notes which children told it they were activated (OnChildActivated), in order.
#pragma once

#include <vector>

#include "gui/Control.h"

class ActivationLog : public Control {
 public:
  using Control::Control;
  void OnChildActivated(Control* child) override { activations.push_back(child); }
  std::vector<Control*> activations;
};
