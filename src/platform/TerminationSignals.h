// platform/TerminationSignals.h
// SIGTERM and SIGHUP end the run like closing the window: both are blocked in every thread and a
// watcher thread turns each into a close request on the window-message queue. Called once by
// StartVideo, before any other thread exists, so that every later thread inherits the block.
// Processes the program starts get the default signal mask back (SpawnProcess).
#pragma once

namespace platform {

void RouteTerminationSignalsToCloseRequests();

}  // namespace platform
