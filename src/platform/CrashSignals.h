// platform/CrashSignals.h
// Fatal-signal reports in place of a debugger's crash dump. Once installed, SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT run a handler on an alternate stack that writes one text report
// (signal, fault address, thread id, backtrace, memory map) to the path the owner names, and ends
// the process with exit status 128 + the signal. Crashes of several threads at once are
// serialised: the first writes its report and ends the process, the others wait. Nothing is
// loaded and no privilege is raised at crash time (the backtrace library is loaded at install).
// Install on the main thread; the handler runs on whichever thread crashed.
#pragma once

#include <cstddef>

namespace platform {

// Runs inside the signal handler on the crashing thread: writes the report's path, zero-ended,
// into buffer and answers true, or answers false (no report). Another thread may have stopped
// anywhere, holding any lock: it must take no lock, allocate nothing and make only
// async-signal-safe calls.
using CrashPathFunction = bool (*)(char* buffer, std::size_t size);

void InstallCrashHandler(CrashPathFunction path_function);
// Gives the calling thread an alternate signal stack, so that its stack overflow is reported too
// (the installing thread gets one by InstallCrashHandler).
void PrepareThreadForCrashReports();

}  // namespace platform
