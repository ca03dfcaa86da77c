// platform/Cursor.h
// The mouse pointer's shape over the main window: the twelve standard shapes of the program.
// Implemented with SDL system cursors; SDL has no up-arrow and no help cursor, so those two are
// made from small built-in bitmaps. Tests redirect the shapes into a sink of their own
// (ScopedCursorSink) and need no display. Main (GUI) thread only.
#pragma once

namespace platform {

enum class CursorShape : int {
  Arrow = 0,
  IBeam = 1,
  Wait = 2,
  Cross = 3,
  UpArrow = 4,
  SizeNWSE = 5,  // diagonal: top-left to bottom-right
  SizeNESW = 6,  // diagonal: top-right to bottom-left
  SizeWE = 7,
  SizeNS = 8,
  SizeAll = 9,   // move
  Hand = 10,
  Help = 11,
};
constexpr int kCursorShapeCount = 12;

// Receives every shape change while installed with ScopedCursorSink.
class CursorSink {
 public:
  virtual ~CursorSink() = default;
  virtual void ShowCursorShape(CursorShape shape) = 0;
};

// Makes the cursors that are not made yet. Needs SDL video to be initialised; before that nothing
// is made. ShowCursorShape makes a missing cursor on first use as well, so a table asked for
// before the window existed still fills in; without SDL video it changes nothing on screen.
void LoadCursors();
// Shows the shape: on the installed sink when there is one, else on screen.
void ShowCursorShape(CursorShape shape);

// While it lives, ShowCursorShape goes to `sink` (not owned) instead of the screen.
class ScopedCursorSink {
 public:
  explicit ScopedCursorSink(CursorSink& sink);
  ~ScopedCursorSink();
  ScopedCursorSink(const ScopedCursorSink&) = delete;
  ScopedCursorSink& operator=(const ScopedCursorSink&) = delete;

 private:
  CursorSink* previous_;
};

}  // namespace platform
