// gui/CursorShape.h
// The standard cursor table. Controls that change the pointer's look call SetCursorShape from
// their OnMouseMove. Indices:
//   0 arrow (default)         4 up arrow                 8 north-south (top/bottom edge)
//   1 I-beam (text boxes)     5 diagonal NW-SE (corner)  9 move (title bar)
//   2 wait (busy screen)      6 diagonal NE-SW (corner) 10 hand
//   3 cross (pictures)        7 west-east (side edge)   11 help (links)
// GUI thread only.
#pragma once

#include "platform/Cursor.h"

constexpr int kArrowCursor = 0;
constexpr int kIBeamCursor = 1;
constexpr int kWaitCursor = 2;
constexpr int kCrossCursor = 3;
constexpr int kUpArrowCursor = 4;
constexpr int kSizeNWSECursor = 5;
constexpr int kSizeNESWCursor = 6;
constexpr int kSizeWECursor = 7;
constexpr int kSizeNSCursor = 8;
constexpr int kMoveCursor = 9;
constexpr int kHandCursor = 10;
constexpr int kHelpCursor = 11;

// Fills the table once, before the main window shows (entries already loaded are kept).
void LoadStandardCursors();
// Makes the indexed cursor (0 to 11) the current one; other values are ignored.
void SetCursorShape(int index);
