// viewer/shell/EULAControl.h
// The scrollable text area of the agreement form: one Label per line of the text, stacked in a
// vertical layout and shifted up by the form's vertical scroll bar and the mouse wheel. A press
// on it brings it to the front but presses nothing (its lines are never hit).
//   offset = (content height - height) x scroll position, 0 when the content fits
//   wheel notch forwards: position - F / content height x 5 (x 1 with Shift), backwards +; 0..1
// Owns its layout and its lines; the scroll bar is the form's. GUI thread; the lines are rebuilt
// under the control's own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Control.h"

class Slider;
class VerticalLayout;

class EULAControl : public Control {
 public:
  EULAControl(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);
  ~EULAControl() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  Control* FindControlAt(const MouseEventArgs& event) override;  // itself when it contains the event
  void Render() override;                                         // OnDraw only (it places itself)
  void DispatchMouse(MouseEventArgs& event) override;             // to the front of its siblings first
  void Layout(int32_t marginX, int32_t marginY) override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  int32_t WidthAtLeast(int32_t offered) override;   // its own width, whatever is offered
  int32_t MinimumWidth() override;
  int32_t HeightAtLeast(int32_t offered) override;  // its own height
  int32_t MinimumHeight() override;

  // Rebuilds the lines: one label per line feed-separated piece (n line feeds give n + 1 lines),
  // scrolled to the top.
  virtual void SetText(const std::string& agreement);

  void SetScrollBar(Slider* bar) { scrollBar = bar; }  // not owned
  int32_t ContentHeight() const { return contentHeight; }
  // The lines' vertical offset for the current scroll position.
  int32_t ScrollOffset();
  int32_t LineCount() const;

 private:
  // The scroll bar's position, 0 without one.
  float ScrollPosition();
  void StoreContentSize();

  std::unique_ptr<VerticalLayout> layout;
  int32_t contentHeight = 0;
  int32_t contentWidth = 0;
  Slider* scrollBar = nullptr;
};
