// platform/ChildProcess.h
// Starts helper programs (xdg-open, zenity) with an argument vector, never through a shell; the
// program is looked up on PATH. Children get the default signal mask and dispositions back and
// read their standard input from /dev/null (they never take the terminal's keys).
// Any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ChildResult {
  bool started = false;  // false when the program could not be started (not found, not executable)
  int start_error = 0;   // then the system's error number when it gave one (ENOENT: not found)
  int exit_status = -1;  // the exit code; 128 + the signal when a signal ended it
  std::string output;    // everything it wrote to standard output
};

// Runs argv[0] with the arguments and waits for it to end, reading its standard output.
ChildResult RunChild(const std::vector<std::string>& argv);
// Starts argv[0] and returns at once; a detached thread reaps it. False when it could not start.
bool StartDetachedChild(const std::vector<std::string>& argv);

}  // namespace platform
