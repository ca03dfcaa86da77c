/*
 * Holds the process-wide toolkit state in one lazily built object that Toolkit() hands out, and
 * offers the setters that change hover and keyboard focus under their locks. Both setters return
 * before locking when nothing changes. The hover setter also stamps the start time that tooltip
 * timing reads.
 */
#include "gui/ToolkitContext.h"

#include "gui/Spacer.h"
#include "platform/Clock.h"

ToolkitContext::ToolkitContext()
    : TinySpacer(new Spacer(nullptr, "TinySpacer", 0, 0, 2, 2)),
      DefaultSpacer(new Spacer(nullptr, "DefaultSpacer", 0, 0, 4, 4)),
      DoubleSpacer(new Spacer(nullptr, "DoubleSpacer", 0, 0, 8, 8)),
      QuadSpacer(new Spacer(nullptr, "QuadSpacer", 0, 0, 16, 16)) {}

ToolkitContext& Toolkit() {
  // Never destroyed: detached threads and late destructors may still reach it at exit.
  static ToolkitContext* const context = new ToolkitContext;
  return *context;
}

void ResetToolkitForTests() {
  ToolkitContext& toolkit = Toolkit();
  for (auto& table : toolkit.Window.KeyTables) table.fill(0);
  // Assigning a whole new InputState drops the capture control along with the mouse state.
  toolkit.Input = InputState();
  toolkit.Nesting = GL::NestingCounters();
  SetHoverControl(nullptr);
  SetKeyboardFocus(nullptr);
}

// Integer division drops the fraction: 1999 ms counts as 1 second.
int64_t CurrentSeconds() { return platform::MonotonicMilliseconds() / 1000; }

bool IsHoverControl(const Control* control) { return control != nullptr && Toolkit().Hover == control; }

void SetHoverControl(Control* control) {
  ToolkitContext& toolkit = Toolkit();
  // Returning here on every repeat for the same control keeps HoverStartSeconds from advancing
  // while the pointer stays on it.
  if (toolkit.Hover == control) return;
  ScopedLock hold(toolkit.HoverLock);
  toolkit.HoverStartSeconds = CurrentSeconds();
  toolkit.Hover = control;
}

void SetKeyboardFocus(Control* control) {
  ToolkitContext& toolkit = Toolkit();
  if (toolkit.KeyboardFocus == control) return;
  ScopedLock hold(toolkit.KeyboardFocusLock);
  toolkit.KeyboardFocus = control;
}

void LockKeyboard() { Toolkit().KeyboardFocusLock.Enter(); }
void UnlockKeyboard() { Toolkit().KeyboardFocusLock.Leave(); }
