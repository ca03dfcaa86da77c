// platform/KeyMap.h
// The virtual-key code (VirtualKeys.h) of a physical key, given as an SDL scancode number.
// Modifier keys map to their generic codes (Shift 16, Ctrl 17, Alt 18); SidedModifierKey gives the
// left/right code that the key-state tables also carry. Stateless; any thread.
#pragma once

namespace platform {

// 0 for keys the program has no code for.
int ScancodeToVirtualKey(int scancode);
// kLShift .. kRMenu for the six modifier keys, 0 for every other key.
int SidedModifierKey(int scancode);

}  // namespace platform
