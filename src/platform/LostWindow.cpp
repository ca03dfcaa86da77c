#include "platform/LostWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<unsigned long> g_watched{0};  // the window's X id
std::atomic<bool> g_lost{false};
XErrorHandler g_previous = nullptr;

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
}  // namespace

void CloseWhenWindowLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  g_watched = static_cast<unsigned long>(info.info.x11.window);
  const XErrorHandler before = XSetErrorHandler(&OnXError);
  if (before != &OnXError) g_previous = before;
}

}  // namespace platform
