/*
 * Keeps one table of SDL cursors, filled on demand, and puts the requested one on screen. A
 * request first goes to the installed sink, if there is one, and then SDL is not touched at all.
 * Otherwise LoadCursors fills the empty slots through MakeCursor and the slot's cursor is set. The
 * table and the sink pointer are plain globals without a lock, which is why calls must stay on one
 * thread.
 */
#include "platform/Cursor.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace platform {
namespace {

CursorSink* g_sink = nullptr;
// Indexed by the CursorShape value; null means not made yet, or that making it failed, and such a
// slot is tried again later.
std::array<SDL_Cursor*, kCursorShapeCount> g_cursors{};

// 16 x 16 pictures: 'X' black, '.' white, ' ' transparent.
constexpr const char* kUpArrow[16] = {
    "       .        ", "      .X.       ", "     .XXX.      ", "    .XXXXX.     ",
    "   .XXXXXXX.    ", "  .XXXXXXXXX.   ", " .....XXX.....  ", "     .XXX.      ",
    "     .XXX.      ", "     .XXX.      ", "     .XXX.      ", "     .XXX.      ",
    "     .XXX.      ", "     .XXX.      ", "     .....      ", "                "};
constexpr const char* kHelp[16] = {
    ".               ", ".X.   ......    ", ".XX. .XXXXXX.   ", ".XXX..XX..XX.   ",
    ".XXXX....XX.    ", ".XXXXX. .XX.    ", ".XXXXXX..XX.    ", ".XXXXXXX....    ",
    ".XXXX.....      ", ".XX.XX. .XX.    ", ".X. .XX..XX.    ", "..   .XX....    ",
    "     .XX.       ", "      ..        ", "                ", "                "};

// SDL takes two one-bit planes: data and mask both set give black, mask alone white, neither
// transparent.
SDL_Cursor* MakeBitmapCursor(const char* const (&rows)[16], int hot_x, int hot_y) {
  uint8_t data[32] = {};
  uint8_t mask[32] = {};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Two bytes a row, the leftmost pixel in the top bit: x = 10, y = 3 gives byte 7 and bit
      // 0x20.
      const int byte = y * 2 + x / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      const char c = rows[y][x];
      if (c == 'X') data[byte] |= bit;
      if (c != ' ') mask[byte] |= bit;
    }
  }
  return SDL_CreateCursor(data, mask, 16, 16, hot_x, hot_y);
}

SDL_Cursor* MakeCursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::Arrow: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    case CursorShape::IBeam: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    case CursorShape::Wait: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    case CursorShape::Cross: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    // The hot spot, column 7 of row 0, is the arrow's tip in the picture.
    case CursorShape::UpArrow: return MakeBitmapCursor(kUpArrow, 7, 0);
    case CursorShape::SizeNWSE: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE);
    case CursorShape::SizeNESW: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENESW);
    case CursorShape::SizeWE: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);
    case CursorShape::SizeNS: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);
    case CursorShape::SizeAll: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
    case CursorShape::Hand: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    case CursorShape::Help: return MakeBitmapCursor(kHelp, 0, 0);
  }
  // Reached only by a value outside the enumeration.
  return nullptr;
}

}  // namespace

void LoadCursors() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  for (int i = 0; i < kCursorShapeCount; ++i) {
    if (g_cursors[i] == nullptr) g_cursors[i] = MakeCursor(static_cast<CursorShape>(i));
  }
}

void ShowCursorShape(CursorShape shape) {
  if (g_sink != nullptr) {
    g_sink->ShowCursorShape(shape);
    return;
  }
  const int index = static_cast<int>(shape);
  // Tested after the sink, so a sink also receives values outside the table.
  if (index < 0 || index >= kCursorShapeCount) return;
  if (g_cursors[index] == nullptr) LoadCursors();  // the window may have come up after the table was asked for
  SDL_Cursor* cursor = g_cursors[index];
  if (cursor != nullptr && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
}

// Scopes nest: each remembers the sink it displaced, so they must end in the reverse order of
// their making.
ScopedCursorSink::ScopedCursorSink(CursorSink& sink) : previous_(g_sink) { g_sink = &sink; }
ScopedCursorSink::~ScopedCursorSink() { g_sink = previous_; }

}  // namespace platform
