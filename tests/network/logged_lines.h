// The lines the calling thread logs from a test's start on, for tests that check what was said.
// Opens the thread's log file when it has none (a test program's threads share one per name).
#pragma once

#include <string>

#include "core/Log.h"
#include "support/TempFolder.h"

class LoggedLines {
 public:
  LoggedLines() {
    OpenThreadLog("Test", "Viewer/");
    start_ = ReadWholeFile(CurrentLogFilePath()).size();
  }
  // What was logged since construction.
  std::string Text() const {
    const std::string all = ReadWholeFile(CurrentLogFilePath());
    return all.size() >= start_ ? all.substr(start_) : all;
  }
  bool Has(const std::string& words) const { return Text().find(words) != std::string::npos; }

 private:
  std::size_t start_ = 0;
};
