// templates/MiniDumper.h
// The crash-dump writer: turns a fatal signal of any thread into one report file beside the log
// files, "<executable folder>Viewer/Logs/<crashing thread's log file name>.<local time>.dmp", then
// ends the process quietly with exit status 128 + the signal. Made once by start-up (not when a
// debugger is attached, so that the debugger sees the crash) and never deleted. Shows nothing and
// logs nothing. The path is built inside the signal handler from parts made before the crash (the
// folder at construction, the log's signal-safe file name and time stamp), without a lock, an
// allocation or a call that is not async-signal-safe; a path that does not fit gives no report.
#pragma once

#include <cstddef>
#include <string>

class MiniDumper {
 public:
  // executable_folder ends in "/". Only one instance may exist.
  explicit MiniDumper(const std::string& executable_folder);
  MiniDumper(const MiniDumper&) = delete;
  MiniDumper& operator=(const MiniDumper&) = delete;

  // Writes the dump path for a crash now, on the calling thread, into buffer (zero-ended);
  // false when it does not fit. Async-signal-safe.
  bool SetDumpFileName(char* buffer, std::size_t size) const;

  static MiniDumper* s_pMiniDumper;

 private:
  static bool TopLevelPath(char* buffer, std::size_t size);

  char logs_folder_[4096] = {};  // "<executable folder>Viewer/Logs/"; empty when too long
};
