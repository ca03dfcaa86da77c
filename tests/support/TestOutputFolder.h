// support/TestOutputFolder.h
// Where tests keep what a person may want to look at afterwards (frames, a thread's log): the
// folder of the test program in the build tree, wherever the program was started from, so that
// no run writes into the source tree. Any thread.
#pragma once

#include <filesystem>
#include <string>

inline std::string TestOutputFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}
