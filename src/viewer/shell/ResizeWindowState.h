// viewer/shell/ResizeWindowState.h
// Takes a new client size of the main window into WindowState: a minimised window (0 x 0)
// changes nothing; a height of 0 counts as 1; in passive side-by-side stereo (StereoMode 1
// without TwoView) the control tree gets half the window's width; Width is rounded down to a
// multiple of 4 and never below 4 (code divides by it); Aspect = Width / Height. Main thread.
#pragma once

struct WindowState;

void ResizeWindowState(WindowState& state, int width, int height);
// The process-wide record.
void ResizeWindowState(int width, int height);
