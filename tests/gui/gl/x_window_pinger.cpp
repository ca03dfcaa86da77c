/*
 * Runs a ping loop on its own thread against one X11 window. The constructor reads the window's id
 * and hands only that number to the thread, which opens its own display connection, then
 * alternates between sending pings and counting answers until the destructor sets the stop flag
 * and joins. Without an X11 window or a display connection nothing is sent and the count stays 0.
 */
#include "x_window_pinger.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

XWindowPinger::XWindowPinger(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fails unless the version is filled in first.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const unsigned long id = info.info.x11.window;
  thread_ = std::thread([this, id] { Run(id); });
}

XWindowPinger::~XWindowPinger() {
  stop_ = true;
  // The constructor may have returned without starting a thread, and joining that would throw.
  if (thread_.joinable()) thread_.join();
}

void XWindowPinger::Run(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  const Window root = DefaultRootWindow(display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  XSelectInput(display, root, SubstructureNotifyMask);  // where the answers go
  long sent = 0;
  auto next_ping = std::chrono::steady_clock::now();
  while (!stop_.load()) {
    if (std::chrono::steady_clock::now() >= next_ping) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(ping);
      event.xclient.data.l[1] = ++sent;  // stands for the time stamp
      event.xclient.data.l[2] = static_cast<long>(window);
      XSendEvent(display, window, False, NoEventMask, &event);
      XFlush(display);
      // Counted from the last due time, not from now, so a late pass is made up for.
      next_ping += std::chrono::milliseconds(100);
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // An answer is the ping sent back with its window changed to the root.
      if (event.type == ClientMessage && event.xclient.window == root && event.xclient.message_type == protocols &&
          event.xclient.data.l[0] == static_cast<long>(ping))
        ++answered_;
    }
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    // Waits at most 10 ms, so the stop flag and the next ping are noticed without any answer.
    poll(&ready, 1, 10);
  }
  XCloseDisplay(display);
}
