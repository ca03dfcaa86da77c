// gui/Form.h
// The toolkit's top-level window: a framed rectangle with a title bar, an optional close box,
// margins and one vertical content layout, that the user drags by its title bar and resizes at
// the edges it allows. Every form of the program derives from it (or from MinimalForm) and fills
// Content() with its widgets; forms are made once, as children of the document, and live for the
// whole run.
//
// Geometry (form space, y down):
//   title bar     0 < y < 24 (drawn 32 high by the corner pictures; only the top 24 drag)
//   content       top marginY + 24, left marginX, width - 2 marginX, height - 2 marginY - 24
//   margins       10 wide unless Layout is given others; tests are strict (edges excluded)
//   close box     top 0, right edge marginX from the form's right edge
// Layout grows the form to what the content needs and never shrinks it, but fits it into the
// window: never beyond the window size - 24 (a form kept inside the window: its bottom within the
// window's). What the window's room cut, a Layout gives back once the window has grown again.
// A title-bar drag moves the form; at least marginX pixels stay inside the window at the left, its
// left never exceeds window width - marginY, and its top stays within -12 and window height - 12.
// A resize drag that starts in an allowed margin resizes until the pointer next moves without a
// button.
//
// XML state (SaveOrLoadState), under a parent node:
//   <SearchForm><SearchFormBase Hidden="0" Modal="0" Top="120" Left="40" Text="Search"/></SearchForm>
// Position, visibility and caption only; a subclass that writes more makes the form's element
// itself and passes it (then no second element is made). On load, a non-numeric number attribute
// leaves its field as it was, a missing "Text" empties the caption.
//
// Ownership: the form adds itself to its parent at construction (at the back) and removes itself
// when destroyed. It owns its close box and its content layout; the widgets placed in the layout
// are the subclass's (the form does not delete them). GUI thread only; children lists change
// under Toolkit().GuiTreeLock (Control does that).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Control.h"
#include "gui/GLDisplayList.h"

class PictureButton;
class VerticalLayout;

// dragState bits: what the current left drag does.
constexpr int32_t kDragMove = 1;
constexpr int32_t kDragLeftEdge = 2;
constexpr int32_t kDragRightEdge = 4;
constexpr int32_t kDragBottomEdge = 8;
// Height of the part of the title bar that drags the form.
constexpr int32_t kTitleBarHeight = 24;

class Form : public Control {
 public:
  // The width is rounded up to a multiple of 4 (301 -> 304). The form starts hidden and adds
  // itself to `parent` when there is one. With a close box: a PictureButton "CloseBox" (pictures
  // 110 and 111, tooltip "Close the report window.") that hides the form when clicked.
  Form(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height,
       bool hasCloseBox);
  ~Form() override;

  // ---- Control overrides, in slot order -------------------------------------------------------
  // The rectangle test, or any child contains the point (the close box and content that sticks
  // out still belong to the form).
  bool Contains(const MouseEventArgs& event) override;
  // The close box hides the form.
  void OnChildActivated(Control* child) override;
  // Margins, content placement, growth within the window, close-box placement (see above).
  void Layout(int32_t marginX, int32_t marginY) override;
  // The frame pictures (a display list rebuilt when the size changes) and the caption.
  void OnDraw() override;
  // Cursor over the title bar (move) and the resizable margins; ends a resize drag.
  void OnMouseMove(MouseEventArgs& event) override;
  // Unless handled: drops the keyboard focus, comes to the front, marks handled.
  void OnLeftClick(MouseEventArgs& event) override;
  // Moves or resizes (see above); always marks handled.
  void OnLeftDrag(MouseEventArgs& event) override;
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // Visible and in front.
  void Show() override;

  // ---- New virtual operations, in slot order ---------------------------------------------------
  // Hit rows for an event in the form's parent space (strict comparisons).
  virtual bool InTitleBar(const MouseEventArgs& event);      // 0 < y - top < 24
  virtual bool InTopMargin(const MouseEventArgs& event);     // 0 < y - top < marginY
  virtual bool InLeftMargin(const MouseEventArgs& event);    // 0 < x - left < marginX
  virtual bool InRightMargin(const MouseEventArgs& event);   // width - marginX < x - left < width
  virtual bool InBottomMargin(const MouseEventArgs& event);  // height - marginY < y - top < height
  // Sets the caption.
  virtual void SetText(const std::string& caption);
  // Flips visibility (in front when shown), then brings the form back into the window: top 0 when
  // it is above the window or within 10 pixels of its bottom; left 0 when the form's middle is left
  // of the window or right of it.
  virtual void ToggleVisible();

  // The content layout, made on first use and owned by the form.
  VerticalLayout* Content();
  PictureButton* CloseBox() const { return closeBox; }
  int32_t DragState() const { return dragState; }
  int32_t MarginX() const { return marginX; }
  int32_t MarginY() const { return marginY; }
  bool Modal() const { return modal; }
  void SetModal(bool value) { modal = value; }
  void SetResizable(bool leftEdge, bool rightEdge, bool topEdge, bool bottomEdge);
  void SetMovable(bool horizontally, bool vertically);
  // For forms the document keeps open inside a shrinking window: Layout also keeps the bottom in.
  void SetKeptInsideWindow(bool value) { keptInsideWindow = value; }

 protected:
  // The hit tests for the event and for the previous event (moved into this form's parent space).
  struct EdgeHits {
    bool title = false, top = false, left = false, right = false, bottom = false;
  };
  EdgeHits HitsOf(const MouseEventArgs& event);
  // Keeps a movable form reachable inside the window.
  void ClampIntoWindow();

  int32_t dragState = 0;
  std::unique_ptr<VerticalLayout> content;
  int32_t marginX = 10, marginY = 10;
  bool resizableLeft = false, resizableRight = false, resizableTop = false, resizableBottom = false;
  bool movableX = true, movableY = true;
  bool modal = false;  // saved in the XML state; no behaviour of the form depends on it
  bool keptInsideWindow = false;
  // The size the form asks for, and the size Layout last gave it within the window's room.
  int32_t ownWidth = 0, ownHeight = 0;
  int32_t fittedWidth = -1, fittedHeight = -1;
  PictureButton* closeBox = nullptr;
  GLDisplayList frameList;
  int32_t frameAlpha = 255;  // the GUI opacity the frame list was compiled with (one-colour pictures hold it)

 private:
  void CompileFrame();
};
