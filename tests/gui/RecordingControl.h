// A control that writes down every mouse handler call (and then does what Control does), for
// tests of routing and dispatch. Also counts its own destruction.
#pragma once

#include <string>
#include <vector>

#include "gui/Control.h"

struct HandlerCall {
  std::string handler;  // "move", "left-click", "right-click", "left-drag", "right-drag", "wheel"
  MouseEventKind kind;
  bool handledOnEntry;
  bool dragStarted;
  bool dragEnded;
  bool leftChanged;
  bool rightChanged;
  double x, y, wheel;
};

class RecordingControl : public Control {
 public:
  RecordingControl(Control* parent, const std::string& name, int top, int left, int width, int height,
                   int* destroyed = nullptr)
      : Control(parent, name, top, left, width, height), destroyed_(destroyed) {}
  ~RecordingControl() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }

  void OnMouseMove(MouseEventArgs& e) override {
    Record("move", e);
    Control::OnMouseMove(e);
  }
  void OnLeftClick(MouseEventArgs& e) override {
    Record("left-click", e);
    Control::OnLeftClick(e);
  }
  void OnRightClick(MouseEventArgs& e) override {
    Record("right-click", e);
    Control::OnRightClick(e);
  }
  void OnLeftDrag(MouseEventArgs& e) override {
    Record("left-drag", e);
    Control::OnLeftDrag(e);
  }
  void OnRightDrag(MouseEventArgs& e) override {
    Record("right-drag", e);
    Control::OnRightDrag(e);
  }
  void OnMouseWheel(MouseEventArgs& e) override {
    Record("wheel", e);
    Control::OnMouseWheel(e);
  }
  bool OnKey(int32_t code) override {
    keys.push_back(code);
    return true;
  }
  bool IsModal() override { return modal; }

  // The handler names in call order, joined by blanks.
  std::string Trace() const {
    std::string out;
    for (const HandlerCall& call : calls) out += (out.empty() ? "" : " ") + call.handler;
    return out;
  }

  std::vector<HandlerCall> calls;
  std::vector<int32_t> keys;
  bool modal = false;

 private:
  void Record(const char* handler, const MouseEventArgs& e) {
    calls.push_back({handler, e.kind, e.handled, e.dragStarted, e.dragEnded, e.leftChanged,
                     e.rightChanged, e.x, e.y, e.wheel});
  }
  int* destroyed_;
};
