// gui/MinimalForm.h
// A form that docks to one edge of the main window and can hide itself there: when it has been
// idle for more than a second with auto-hide on, it slides out of the window until only a
// 3-pixel strip and a small tab with its caption remain, and slides back in when the pointer
// comes to the strip or the tab. Docked, it has no title bar; its context menu's "Movable" turns
// it into an ordinary floating form with a title bar, and the floating form's minimise box docks
// it again exactly where it was. The program's edge panels (info panel, master form, main control
// panel, ...) are minimal forms.
//
// Dock sides: 0 not docked (never hides, never snaps, no tab), 1 top, 2 left, 3 bottom, 4 right.
// Dock states, with the clock of platform/Clock.h (a fake one in tests):
//   from        event                                                   to
//   3 shown     idle > 1000 ms with auto-hide (StartHide)                1 hiding
//   1 hiding    slide finished                                          0 hidden
//   1 hiding    pointer moves over the form                             2 showing (back the way it came)
//   0 hidden    pointer over strip or tab, or auto-hide switched off     2 showing
//   2 showing   slide finished                                          3 shown
//   any         minimise box of a floating form                         3 shown
// Idle: shown, and neither the hover control nor the keyboard-focus control is the form or one of
// its direct children (a focused control deeper down does not keep it open).
// A slide moves min(|remaining|, ms since the slide began) pixels a frame, halved (+1) above 2,
// so it speeds up and then halves the rest each frame, ending exactly on the target; the rest is
// measured from the target each frame, so a form that grows or a window that changes size while
// it slides does not leave it past the window's edge. Frames come
// with input and the caret's blink only, so a sliding form asks for frames of its own
// (TakeSlideFrameRequest) until its slide ends.
//
// The tab carries the auto-hide check box "ToggleAutoHideBox", checked while auto-hide is off; a
// click on the tab flips auto-hide.
//
// Ownership: the form owns its auto-hide box, minimise box and context menu ("MinimalFormContextMenu").
// GUI thread only; the idle test takes the hover lock, then the keyboard-focus lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"

class CheckBox;
class Menu;
class PictureButton;

enum DockSide : int32_t { kNotDocked = 0, kDockTop = 1, kDockLeft = 2, kDockBottom = 3, kDockRight = 4 };
enum DockState : int32_t { kDockHidden = 0, kDockHiding = 1, kDockShowing = 2, kDockShown = 3 };
// Bit of Form's dragState while the tab is dragged along the edge.
constexpr int32_t kDragTab = 16;
// How long a shown form with auto-hide waits, idle, before it hides.
constexpr int64_t kIdleBeforeHidingMs = 1000;
// What stays in the window of a hidden form.
constexpr int32_t kHiddenStrip = 3;

// Whether a docked form was sliding in an update pass since the last call; clears the request.
// The main loop then draws frames without waiting for input, so that a slide runs to its end on
// its own. GUI thread.
bool TakeSlideFrameRequest();

class MinimalForm : public Form {
 public:
  // A Form without a close box, neither movable nor resizable; not docked (SetDockSide docks it).
  MinimalForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);
  ~MinimalForm() override;

  // ---- Control and Form overrides -------------------------------------------------------------
  void Render() override;
  // The form, any child, and while docked the tab.
  bool Contains(const MouseEventArgs& event) override;
  // Hidden at its edge, only the strip and the tab show (the children are not drawn): the pointer
  // there is over the form itself, also where the auto-hide box lies on the tab.
  Control* FindControlAt(const MouseEventArgs& event) override;
  // The minimise box docks a floating form again.
  void OnChildActivated(Control* child) override;
  // Floating: the Form layout with margins 10. Docked: snaps to the edge (with auto-hide), places
  // the content inside the margins (no title bar) and grows the form to it, without a window limit.
  void Layout(int32_t marginX, int32_t marginY) override;
  // The per-frame docking: keeping a floating form in the window, idle test, slides, snapping.
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;

  // ---- New virtual operations, in slot order --------------------------------------------------
  // The tab's background: the body picture and an outline (hover colour while hovered).
  virtual void DrawTabBackground(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void DrawHorizontalTab();
  virtual void DrawVerticalTab();
  // Whether the tab contains the event (parent space, bounds included); false when not docked.
  virtual bool TabContains(const MouseEventArgs& event);

  // Docks the form to `side`, movable along the edge when `movable`; auto-hide on for sides 1-4.
  void SetDockSide(bool movable, int32_t side);
  // Replaces the content with one control (the previous content controls are deleted), sizes the
  // form to it plus 20 and lays it out.
  void SetContent(Control* control);
  // "Movable": a floating form with a title bar, 20 pixels taller, movable both ways.
  void MakeFloating();
  void StartHide();
  void StartShow();

  int32_t DockSideValue() const { return dockSide; }
  int32_t DockStateValue() const { return dockState; }
  int32_t SlideRemaining() const { return slideRemaining; }
  int32_t TabLength() const { return tabLength; }
  bool AutoHide() const { return autoHide; }
  void SetAutoHide(bool value) { autoHide = value; }
  bool IsFloating() const { return floating; }
  bool MenuEnabled() const { return menuEnabled; }
  void SetMenuEnabled(bool value) { menuEnabled = value; }
  CheckBox* AutoHideBox() const { return autoHideBox.get(); }
  PictureButton* MinimizeBox() const { return minimizeBox.get(); }
  Menu* FormMenu() const { return contextMenu.get(); }

 protected:
  // The auto-hide box's place on the tab for the dock side.
  void PlaceAutoHideBox();
  // Top or left of the shown and of the hidden form against its edge.
  void SnapShown();
  void SnapHidden();
  // Signed pixels from the current place to the shown place along the slide.
  int32_t DistanceToShownPlace();
  // One frame of a slide.
  void Slide(int64_t now);
  // Shown, and neither hover nor keyboard focus on the form or a direct child.
  bool IsIdle();

  int32_t dockState = kDockShown;
  int32_t dockSide = kNotDocked;
  int32_t slideRemaining = 0;
  int64_t lastActivity;
  int64_t slideStart = 0;
  int32_t tabLength = 0;
  int32_t titleWidth = 0;
  std::unique_ptr<CheckBox> autoHideBox;
  bool autoHide = false;
  bool menuEnabled = true;
  std::unique_ptr<Menu> contextMenu;
  bool floating = false;
  std::unique_ptr<PictureButton> minimizeBox;

 private:
  // The form's top while docked at the top or bottom, its left while docked at a side: now, and
  // where the shown (or hidden) form stands against its edge.
  int32_t PlaceAlongDock();
  void SetPlaceAlongDock(int32_t place);
  int32_t DockedPlace(bool shown);

  struct DockedLook {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool movableX = false, movableY = false;
  };
  DockedLook saved;
};
