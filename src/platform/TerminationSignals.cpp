#include "platform/TerminationSignals.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <thread>

#include "platform/CrashSignals.h"

namespace platform {

void RouteTerminationSignalsToCloseRequests() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    PrepareThreadForCrashReports();
    for (;;) {
      int signal_number = 0;
      if (sigwait(&set, &signal_number) != 0) continue;
      SDL_Event event{};
      event.type = SDL_QUIT;
      SDL_PushEvent(&event);  // wakes the blocking wait of the message loop
    }
  }).detach();
}

}  // namespace platform
