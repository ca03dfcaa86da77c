// gui/ContextMenuClick.h
// The right click shared by labels, panels and scrolled views: when the event is not yet handled
// and the control is the hover control or under the pointer, the control comes to the front and
// its context menu, if it has one, opens at the pointer (the current mouse event) with the
// control as the target. GUI thread only.
#pragma once

class Control;
struct MouseEventArgs;

void OpenContextMenuOnRightClick(Control& control, const MouseEventArgs& event);
