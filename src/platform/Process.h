// platform/Process.h
// Facts about the running process and thread, from Linux: thread id, debugger, executable path.
// Implemented: all of the below. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The kernel's id of the calling thread (gettid), stable for the thread's life.
int32_t CurrentThreadId();
// True when a tracer (a debugger) is attached to this process.
bool IsDebuggerAttached();
// Writes a message to the attached debugger's view; here, standard error.
void WriteDebuggerOutput(const std::string& message);
// The absolute path of the running executable, "" when it cannot be read.
std::string ExecutablePath();

}  // namespace platform
