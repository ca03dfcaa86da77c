// viewer/shell/ProgramMain.h
// The program's entry: makes the executable's folder the working directory and base folder, opens
// the main thread's log ("View" in Viewer/Logs/), logs the version, folder and byte order, installs
// the crash-dump writer (unless a debugger is attached), parses the command line and runs the
// program. Returns the process's exit code. Main thread.
#pragma once

int ProgramMain(int argc, char** argv);
