// Asks a window of this process, as a window manager does, whether it still answers: every 100 ms
// a _NET_WM_PING goes to it from an X connection and a thread of the pinger's own, and the answers
// the window's owner sends back to the root window are counted. A program that stops taking its
// window's events stops answering, and window managers then offer to end it.
#pragma once

#include <atomic>
#include <thread>

struct SDL_Window;

class XWindowPinger {
 public:
  explicit XWindowPinger(SDL_Window* window);
  ~XWindowPinger();  // stops and joins the thread
  XWindowPinger(const XWindowPinger&) = delete;
  XWindowPinger& operator=(const XWindowPinger&) = delete;

  // Pings answered so far.
  int Answered() const { return answered_.load(); }

 private:
  void Run(unsigned long window);

  std::atomic<int> answered_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
