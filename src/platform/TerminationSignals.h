// platform/TerminationSignals.h
// SIGTERM and SIGHUP end the run like closing the window: both are blocked in every thread and a
// watcher thread turns the first into a close request on the window-message queue. A run that is
// still going `grace` after that request (a frame or a load that does not return to the loop), or
// a second signal, ends the process at once as the signal's default action would (status 128 +
// the signal), with one line on standard error. Called once by StartVideo, before any other thread
// exists, so that every later thread inherits the block. Processes the program starts get the
// default signal mask back (SpawnProcess).
#pragma once

#include <chrono>

namespace platform {

// The program's grace: far above its own clean end, under the sanitizers on a busy machine too.
inline constexpr std::chrono::seconds kTerminationGrace{15};

void RouteTerminationSignalsToCloseRequests(std::chrono::milliseconds grace = kTerminationGrace);

}  // namespace platform
