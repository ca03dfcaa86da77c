/*
 * Keeps the hover control, the keyboard focus and the toolkit locks as file-local globals reached
 * only through the functions below. The setters write under the matching lock, while the getters
 * return plain values without taking it.
 */
#include "gui/ToolkitState.h"

#include "platform/Clock.h"

namespace {
LazyLock g_gui_tree_lock;
LazyLock g_hover_lock;
LazyLock g_keyboard_focus_lock;
Control* g_hover_control = nullptr;
int64_t g_hover_start_seconds = 0;
Control* g_keyboard_focus = nullptr;
}  // namespace

LazyLock& GuiTreeLock() { return g_gui_tree_lock; }
LazyLock& HoverLock() { return g_hover_lock; }
LazyLock& KeyboardFocusLock() { return g_keyboard_focus_lock; }

int64_t CurrentSeconds() { return platform::MonotonicMilliseconds() / 1000; }

Control* HoverControl() { return g_hover_control; }
int64_t HoverStartSeconds() { return g_hover_start_seconds; }
bool IsHoverControl(const Control* control) { return control != nullptr && g_hover_control == control; }

void SetHoverControl(Control* control) {
  if (g_hover_control == control) return;
  // Start time and control change under one hold, so a reader that also takes the hover lock sees
  // a matching pair.
  ScopedLock hold(g_hover_lock);
  g_hover_start_seconds = CurrentSeconds();
  g_hover_control = control;
}

Control* KeyboardFocusControl() { return g_keyboard_focus; }

void SetKeyboardFocus(Control* control) {
  if (g_keyboard_focus == control) return;
  ScopedLock hold(g_keyboard_focus_lock);
  g_keyboard_focus = control;
}

// Each call needs a matching UnlockKeyboard; since the lock is re-entrant, SetKeyboardFocus may be
// called in between on the same thread.
void LockKeyboard() { g_keyboard_focus_lock.Enter(); }
void UnlockKeyboard() { g_keyboard_focus_lock.Leave(); }
