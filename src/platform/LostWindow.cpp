#include "platform/LostWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {
std::atomic<Display*> g_display{nullptr};
std::atomic<unsigned long> g_watched{0};  // the window's X id
std::atomic<bool> g_lost{false};
XErrorHandler g_previous = nullptr;
std::atomic<DisplayLostEnding> g_ending{nullptr};
XIOErrorHandler g_previous_io = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  const bool about_window = g_watched.load() != 0 && error->resourceid == g_watched.load();
  if (!about_window && !g_lost.load())
    return g_previous != nullptr ? g_previous(display, error) : 0;
  if (!g_lost.exchange(true)) {
    // No Xlib call may be made here; pushing an event makes none.
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
  }
  return 0;
}

int OnDisplayLost(Display* display) {
  const DisplayLostEnding ending = g_ending.load();
  if (ending == nullptr) return g_previous_io != nullptr ? g_previous_io(display) : 0;
  static std::atomic<bool> ending_begun{false};
  // A second thread that meets the break waits for the first to end the process.
  if (ending_begun.exchange(true))
    for (;;) pause();
  std::_Exit(ending());
}
}  // namespace

void CloseWhenWindowLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  g_display = info.info.x11.display;
  g_watched = static_cast<unsigned long>(info.info.x11.window);
  const XErrorHandler before = XSetErrorHandler(&OnXError);
  if (before != &OnXError) g_previous = before;
}

bool WatchedWindowLost() {
  Display* display = g_display.load();
  if (g_lost.load() || display == nullptr) return g_lost.load();
  // A failed request reaches OnXError, which notes the loss before the call returns.
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, static_cast<Window>(g_watched.load()), &root, &x, &y, &width, &height,
               &border, &depth);
  return g_lost.load();
}

void EndWhenDisplayLost(DisplayLostEnding ending) {
  g_ending = ending;
  const XIOErrorHandler before = XSetIOErrorHandler(&OnDisplayLost);
  if (before != &OnDisplayLost) g_previous_io = before;
}

}  // namespace platform
