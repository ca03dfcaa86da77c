// gui/Scissor.h
// Clipping of a control's drawing to a window rectangle with the OpenGL scissor test. A push saves
// the scissor attribute (attribute nesting counter +1), enables the test and sets the box; the
// matching pop restores the previous state. Boxes do not nest: each push replaces the box, it is
// not intersected with an enclosing one. GUI (OpenGL) thread only.
//
// `pushed` is the caller's guard: a push does nothing while it says pushed, so one guard never
// pushes twice; a pop does nothing unless it says pushed, and clears it.
#pragma once

class Control;

// Box = the control's window rectangle (ScreenLeft, ScreenBottomGL, GetWidth, GetHeight).
void PushScissor(Control& control, bool& pushed);
// Box given in OpenGL window coordinates (x, y from the bottom, width, height).
void PushScissor(int x, int y, int width, int height, bool& pushed);
void PopScissor(bool& pushed);
