// A frozen frame once kept the program alive through SIGTERM for minutes: the signal only asked
// the message loop to close, and the loop never came round. Now the run ends within its grace
// after the request, or at once on a second signal.
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A main thread that never returns to its loop, as in a frame that does not end.
[[noreturn]] void StayStuck() {
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool KilledByATerminationSignal(int status) {
  return WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGHUP);
}

// signals sent, grace -> the end and its line
TEST(TerminationSignals, AStuckRunEndsAfterItsGraceOrAtASecondSignal) {
  const struct {
    const char* label;
    int first, second;  // second 0: none
    std::chrono::milliseconds grace;
    const char* line;
  } cases[] = {
      {"SIGTERM, grace over", SIGTERM, 0, std::chrono::milliseconds(200),
       "Ending on signal 15: the run did not end within its grace"},
      {"SIGHUP, grace over", SIGHUP, 0, std::chrono::milliseconds(200),
       "Ending on signal 1: the run did not end within its grace"},
      {"a second signal within an hour's grace", SIGTERM, SIGHUP, std::chrono::hours(1),
       "a second termination signal came before the run ended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EXIT(
        {
          platform::RouteTerminationSignalsToCloseRequests(c.grace);
          kill(getpid(), c.first);
          if (c.second != 0) kill(getpid(), c.second);
          StayStuck();
        },
        KilledByATerminationSignal, c.line);
  }
}

}  // namespace
