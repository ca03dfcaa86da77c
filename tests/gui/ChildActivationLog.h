// A parent control that writes down every child that reports to it through OnChildActivated,
// for widget tests that check what a widget tells its form.
#pragma once

#include <string>
#include <vector>

#include "gui/Control.h"

class ChildActivationLog : public Control {
 public:
  ChildActivationLog(const std::string& name = "form", int top = 0, int left = 0, int width = 800, int height = 600)
      : Control(nullptr, name, top, left, width, height) {}

  void OnChildActivated(Control* child) override { reports.push_back(child); }

  // The reporting children's names in order, joined by blanks.
  std::string Names() const {
    std::string out;
    for (const Control* child : reports) out += (out.empty() ? "" : " ") + child->Name();
    return out;
  }

  std::vector<Control*> reports;
};
