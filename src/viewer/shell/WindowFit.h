// viewer/shell/WindowFit.h
// The main window's start size against the screen: config.cfg may hold the size of a larger
// screen, and a window cut off by the screen's edge hides the agreement's buttons. At start the
// client area is made no larger than the screen's usable area less the window manager's frame,
// and never smaller than the program's minimum; the window is put at the usable area's top-left
// corner. config.cfg keeps the size the user chose (only the configuration form writes
// it). Main thread.
#pragma once

#include "platform/GLWindow.h"

struct StartPlace {
  int left = 0;
  int top = 0;
  int width = 0;   // of the client area
  int height = 0;
};

// The client size (width x height asked) fitted into the usable area less a frame of
// frame_width x frame_height, kept at least minimum_width x minimum_height, and the usable area's
// top-left corner. A usable area of 0 x 0 (not known) leaves the size as asked, at (0, 0).
StartPlace FitOnScreen(int width, int height, const platform::ScreenArea& usable, int frame_width, int frame_height,
                       int minimum_width, int minimum_height);

// FitOnScreen for a window not yet made (no frame known), from the display's usable area; logs the
// change when the size had to change.
StartPlace StartPlaceOnScreen(int width, int height);
// Once the shown window's frame is known: makes it smaller where the frame made it reach past the
// usable area, and moves it back inside. True when the client size changed.
bool KeepFramedWindowOnScreen(platform::GLWindow& window);
