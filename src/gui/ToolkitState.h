// gui/ToolkitState.h
// The program-wide state every control shares: the hover control with the time hovering began,
// the keyboard-focus control, the three toolkit locks and the stock colours.
//
// Locks (re-entrant LazyLocks, created on first use, never destroyed):
//   GuiTreeLock()        guards every control's children list. AddChild, RemoveChild,
//                        ReleaseChildren, DeleteChildren and child reordering take it; the
//                        document root holds it around its update and draw passes, so a worker
//                        thread that changes the tree must take it too.
//   HoverLock()          guards the hover control and its start time.
//   KeyboardFocusLock()  guards the keyboard-focus control; keys are delivered under it.
// When both the hover and the keyboard-focus lock are needed, take the hover lock first.
//
// The hover and focus references are not owned; a control's destructor clears them, so they
// never point to a deleted control. Drawing reads them without the locks (GUI thread).
#pragma once

#include <cstdint>

#include "core/LazyLock.h"
#include "gui/ColorRGBA.h"

class Control;

LazyLock& GuiTreeLock();
LazyLock& HoverLock();
LazyLock& KeyboardFocusLock();

// The control under the pointer as last decided by the input dispatch, or none.
Control* HoverControl();
// Whole seconds of the monotonic clock at which the hover control became the hover control.
int64_t HoverStartSeconds();
// Nothing when `control` already is the hover control (the start time stays, so a tooltip is not
// restarted); otherwise, under the hover lock, notes the time and makes it (or none) the hover control.
void SetHoverControl(Control* control);
bool IsHoverControl(const Control* control);

// The control that receives keys, or none.
Control* KeyboardFocusControl();
// Nothing when `control` already has the focus; otherwise, under the keyboard-focus lock, gives
// it (or none) the focus.
void SetKeyboardFocus(Control* control);
// Enter and leave the keyboard-focus lock (key delivery runs between them).
void LockKeyboard();
void UnlockKeyboard();

// Stock colours of the toolkit. Drawing takes red, green and blue from them and the alpha from
// WindowState::GuiAlpha.
inline constexpr ColorRGBA DefaultBorderColor{0, 0, 250, 255};
inline constexpr ColorRGBA DefaultHoverColor{128, 128, 255, 255};
// Textures, form frames and captions are drawn in this colour.
inline constexpr ColorRGBA TintColor{255, 255, 255, 255};

// Whole seconds of the monotonic clock (platform::MonotonicMilliseconds / 1000).
int64_t CurrentSeconds();
