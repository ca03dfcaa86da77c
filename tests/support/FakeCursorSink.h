// support/FakeCursorSink.h
// Collects the cursor shapes the toolkit shows, in place of the screen, while it lives.
#pragma once

#include <vector>

#include "platform/Cursor.h"

class FakeCursorSink : public platform::CursorSink {
 public:
  FakeCursorSink() : install_(*this) {}

  void ShowCursorShape(platform::CursorShape shape) override { shapes.push_back(static_cast<int>(shape)); }
  // The last shape shown, or -1 when none was.
  int Last() const { return shapes.empty() ? -1 : shapes.back(); }

  std::vector<int> shapes;

 private:
  platform::ScopedCursorSink install_;
};
