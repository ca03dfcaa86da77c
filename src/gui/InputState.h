// gui/InputState.h
// The mouse input the dispatch keeps between messages: the queue of records not yet processed,
// the current, previous and press events, the capture control and the drag flag. Held in the
// toolkit context (ToolkitContext.h); written by the input dispatch, read by controls. GUI thread.
#pragma once

#include <cstdint>
#include <deque>

#include "gui/MouseEventArgs.h"

class Control;

// One queue entry, as the window procedure received it.
struct MouseMessageRecord {
  uint32_t message = 0;
  uint32_t wparam = 0;
  uint32_t lparam = 0;
};

struct InputState {
  std::deque<MouseMessageRecord> queue;
  // The event being processed; its position is the pointer position the tooltip and others read.
  MouseEventArgs current;
  // A copy of the last dispatched event (to test where the pointer was one event ago).
  MouseEventArgs previous;
  // A copy of the current event at the last button press.
  MouseEventArgs press;
  // While set, every mouse event goes to it first. Only an open context menu sets it; the menu and
  // the document root clear it. Not owned; cleared when that control is destroyed.
  Control* capture = nullptr;
  // A button went down and has not come up yet: the control that got the press keeps the events.
  bool dragging = false;
  // An Escape key-down closed the open menu: the Escape character of the same press is dropped.
  bool dropEscapeCharacter = false;
  MouseEventKind lastDerivedKind = MouseEventKind::Move;
};
