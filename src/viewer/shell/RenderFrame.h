// viewer/shell/RenderFrame.h
// One frame of the main window: the document's update pass, then its draw pass once, twice side
// by side, or twice into the left and right back buffers, a screenshot on a fresh press of Print
// Screen, and the swap. Called by the main loop and the window procedure; main thread.
#pragma once

// Draws and shows one frame; always 1. Before the document exists it only makes the context
// current; once the window was destroyed from outside, or while a size change waits to be taken
// (the window no longer has the size laid out), it does nothing.
int RenderFrame();
void RenderFrameSideBySide();
void RenderFrameQuadBuffered();

// Answers true once per press: when the key is down now and was not down at the previous frame.
class PressLatch {
 public:
  bool Pressed(bool down) {
    const bool fresh = down && !was_down_;
    was_down_ = down;
    return fresh;
  }

 private:
  bool was_down_ = false;
};
