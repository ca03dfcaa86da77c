// gui/HeldKeys.h
// Whether Shift or Ctrl is held, as the window's current keyboard-state table says at the moment a
// control asks (the high bit of the entry for virtual key 16 or 17). GUI thread only.
#pragma once

#include "gui/WindowState.h"
#include "platform/VirtualKeys.h"

inline bool ShiftHeld() { return TheWindowState().IsKeyDown(platform::vk::kShift); }
inline bool CtrlHeld() { return TheWindowState().IsKeyDown(platform::vk::kControl); }
