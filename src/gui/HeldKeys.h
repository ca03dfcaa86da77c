// gui/HeldKeys.h
// Whether Shift or Ctrl is held, as the window's current keyboard-state table says at the moment a
// control asks (the high bit of the entry for virtual key 16 or 17). GUI thread only.
#pragma once

#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

inline bool ShiftHeld() { return Toolkit().Window.IsKeyDown(platform::vk::kShift); }
inline bool CtrlHeld() { return Toolkit().Window.IsKeyDown(platform::vk::kControl); }
