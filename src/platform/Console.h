// platform/Console.h
// The debug console of "--debug" and "--help": the process's standard streams as they are (the
// terminal it was started from, or wherever they were redirected), made unbuffered and kept in step
// with the C++ streams. Main thread.
#pragma once

namespace platform {

// The line count is the console height asked for; a terminal keeps its own.
void OpenDebugConsole(int lines);
// Waits for one key press when standard input is a terminal; returns at once otherwise.
void WaitForKeyPress();

}  // namespace platform
