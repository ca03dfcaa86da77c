// viewer/shell/MainLoop.h
// The message loop: while Running, each turn ends the run on Shift+Escape (with the main window in
// front), waits for one message, takes up to 25 more that are already waiting, dispatching each to
// the window procedure, and draws one frame. Main thread only.
#pragma once

void RunMainLoop();
