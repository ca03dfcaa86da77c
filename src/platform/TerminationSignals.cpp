#include "platform/TerminationSignals.h"

#include <SDL2/SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <thread>

#include "platform/CrashSignals.h"

namespace platform {

namespace {

// Ends the process by the signal's own default action. The line goes out with one write, past
// standard error's lock, which a stuck thread may hold.
[[noreturn]] void EndBy(int signal_number, const char* why) {
  char line[160];
  const int length = std::snprintf(line, sizeof line, "Ending on signal %d: %s\n", signal_number, why);
  if (length > 0 && write(STDERR_FILENO, line, std::min<std::size_t>(length, sizeof line - 1)) < 0) {
    // Nothing more to say: the end comes all the same.
  }
  signal(signal_number, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the default action of both signals ends the process
}

timespec Remaining(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
}

// The watcher: the first signal becomes a close request, a second one or the grace run out ends the
// run.
void StartWatcher(sigset_t set, std::chrono::milliseconds grace) {
  std::thread([set, grace] {
    PrepareThreadForCrashReports();
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);  // wakes the blocking wait of the message loop
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
      const timespec wait = Remaining(deadline);
      const int second = sigtimedwait(&set, nullptr, &wait);
      if (second > 0) EndBy(second, "a second termination signal came before the run ended");
      if (errno == EAGAIN) EndBy(signal_number, "the run did not end within its grace after the close request");
      // Interrupted by another signal's handler: waits out the rest.
    }
  }).detach();
}

}  // namespace

void RouteTerminationSignalsToCloseRequests(std::chrono::milliseconds grace) {
  static bool routed = false;
  if (routed) return;
  routed = true;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    StartWatcher(set, grace);
  } catch (const std::exception&) {
    // No thread for the watcher: the signals keep their default action, ending the run at once.
    static const char line[] =
        "SIGTERM and SIGHUP end the run at once: no thread can be started to watch for them\n";
    if (write(STDERR_FILENO, line, sizeof line - 1) < 0) {
      // Nothing more to say.
    }
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

}  // namespace platform
