// gui/SubView.h
// A scrolled view. Its content controls are stacked by a content layout (top to bottom, or left
// to right); when the content is larger than the view, a vertical and/or a horizontal scroll bar
// (unbound Sliders) appear along the right and bottom edges. Drawing and hit testing shift the
// content by the scroll offsets and, with the clip flag set, clip each child to the visible area
// (the view less the bars). The text viewer's page derives from it.
//
//   auto* view = new SubView(form, "Results", 0, 0, 200, 100, false, 0, 0);
//   view->SetClip(true);
//   view->AddContentChild(new Label(view, ...));   // stacked below the previous content
//
// Reports: a change of a scroll bar reaches the view's parent as the bar and then as the view; a
// click on the view's background reaches it as the view, twice.
// Scroll offsets are recomputed from the bars' positions wherever they are used:
//   horizontal = floor(p x (shown vertical bar's width + content width - view width)), 0 for p < 0.01
//   vertical   = floor(p x (horizontal bar's height + content height - view height)), 0 for p < 0.01
// and 0 while the bar is hidden. The content's width and height are those measured when the view
// was last laid out (0 after DeleteChildren): every child's screen position asks for the offsets,
// so measuring the content there would cost each frame the square of its controls. The content's pointer positions (ToLocal) and screen rectangles
// (scissor boxes) count them through ShiftOfChild; the bars are never shifted.
//
// Ownership: the view deletes its content controls (DeleteChildren), its layouts and its two bars
// with itself. The bars have the view as parent but are not among its children: the view
// updates (UpdateWithScrollBars), draws and hit-tests them itself.
// Threads: GUI thread; adding, deleting and reordering content hold Toolkit().GuiTreeLock, which
// the update and draw passes hold too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/AutoLayout.h"
#include "gui/Control.h"
#include "gui/Slider.h"

class StretchLayout;

class SubView : public Control {
 public:
  // Bars at position 0, the content layout and the four arrangements, then Layout. Bars are one
  // default line high (horizontal) or wide (vertical). Border colour (96, 96, 96), border off.
  // Does not add itself to the parent's children.
  SubView(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height,
          bool horizontalContent, int32_t verticalMargin, int32_t horizontalMargin);
  ~SubView() override;

  // ---- Control overrides, in slot order -------------------------------------------------------
  // Under Toolkit().GuiTreeLock: deletes every content control (never the shared spacers); the
  // content then measures 0 until the next layout.
  void DeleteChildren() override;
  // A visible bar under the pointer first, then the children at the scrolled position, then the
  // view itself.
  Control* FindControlAt(const MouseEventArgs& event) override;
  void Render() override;
  // With a parent: the parent hears of the child, then of the view.
  void OnChildActivated(Control* child) override;
  // Chooses and places the arrangement of content and bars (the margins given are not used; the
  // view's own are).
  void Layout(int32_t marginX, int32_t marginY) override;
  void Relayout() override;
  // Brings the view to the front and reports the view.
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  // The content is drawn shifted by the scroll offsets; the bars stay in place.
  ChildShift ShiftOfChild(const Control* child) override;

  // ---- New operations -------------------------------------------------------------------------
  // When visible: OnUpdate, the vertical bar's Update, the horizontal bar's, then every child's.
  virtual void UpdateWithScrollBars();
  // Layout with the view's own margins.
  virtual void Refresh();
  // Swap the child with its neighbour nearer the front (or the back) in drawing and hit-testing
  // order; the content layout keeps its order. Then Refresh.
  virtual void MoveChildForward(Control* child);
  virtual void MoveChildBackward(Control* child);

  // Under Toolkit().GuiTreeLock: appends the control to the content at its own size, makes it a
  // child of the view and lays the view out again. Not owned until DeleteChildren or the view's end.
  void AddContentChild(Control* control);

  int32_t HorizontalOffset();
  int32_t VerticalOffset();
  // The content's size as measured at the last layout.
  int32_t ContentWidth() const { return contentWidth_; }
  int32_t ContentHeight() const { return contentHeight_; }
  Slider& VerticalBar() { return *verticalBar_; }
  Slider& HorizontalBar() { return *horizontalBar_; }
  AutoLayout& Content() { return *content_; }

 private:
  void MoveChild(Control* child, int step);
  // The visible area in OpenGL window coordinates: x0, y0 (bottom), x1, y1 (top).
  struct Area {
    int32_t x0, y0, x1, y1;
  };
  Area VisibleArea();

  std::unique_ptr<Slider> verticalBar_;
  std::unique_ptr<Slider> horizontalBar_;
  std::unique_ptr<AutoLayout> content_;
  std::unique_ptr<StretchLayout> verticalBarCell_;    // the vertical bar at full height
  std::unique_ptr<StretchLayout> horizontalBarCell_;  // the horizontal bar at full width
  std::unique_ptr<AutoLayout> barsRow_;               // content and vertical bar, above the horizontal bar
  std::unique_ptr<AutoLayout> withoutBars_;
  std::unique_ptr<AutoLayout> withVerticalBar_;
  std::unique_ptr<AutoLayout> withHorizontalBar_;
  std::unique_ptr<AutoLayout> withBothBars_;
  AutoLayout* arrangement_ = nullptr;  // one of the four above
  int32_t marginX_;
  int32_t marginY_;
  int32_t contentWidth_ = 0;
  int32_t contentHeight_ = 0;
};
