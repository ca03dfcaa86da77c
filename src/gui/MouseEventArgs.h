// gui/MouseEventArgs.h
// One mouse event as the control tree sees it; copied by value. The input dispatch
// (gui/InputDispatch.h) fills it from a window message; controls read it and mark it handled.
// GUI thread only.
#pragma once

#include <cstdint>

// What an event means once the dispatch has compared it with the previous one. A press carries
// None: no handler runs for it; the release that follows is the click (or the end of a drag).
enum class MouseEventKind : int32_t {
  None = -1,
  Move = 0,
  LeftDrag = 1,
  RightDrag = 2,
  LeftRelease = 3,
  RightRelease = 4,
  Wheel = 5,
};

struct MouseEventArgs {
  // Pointer position: window pixels when the event is made; ToLocal moves it into a control's
  // parent space, FindControlAt into child space. z is 0 except where a 3D pick became an event.
  double x = 0, y = 0, z = 0;
  double dx = 0, dy = 0;                // movement since the previously dispatched event
  bool leftDown = false, rightDown = false;
  bool leftChanged = false, rightChanged = false;  // differs from the previous event
  double wheel = 0;                     // +1 or -1 for a wheel event, else 0
  bool dragStarted = false;             // first left-drag event of a drag
  bool dragEnded = false;               // this release ends a drag of the same button
  bool handled = false;                 // a control took it; Contains then answers false
  MouseEventKind kind = MouseEventKind::Move;
  MouseEventKind previousKind = MouseEventKind::Move;  // kind of the previously dispatched event
};
