// Reads what the calling thread's log file gained since the LogTail was made. The first LogTail of
// a test program opens the thread's log in a private temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Log.h"

class LogTail {
 public:
  LogTail() {
    if (CurrentLogFilePath().empty())
      OpenThreadLog("GuiTest", testing::TempDir() + "vexa-gui-" + std::to_string(getpid()) + "/");
    // An earlier test may have opened the thread's log in a temporary folder that is gone now:
    // lines written there would be lost.
    std::filesystem::create_directories(std::filesystem::path(CurrentLogFilePath()).parent_path());
    start_ = ReadAll().size();
  }
  std::string Text() const { return ReadAll().substr(start_); }
  bool Contains(const std::string& piece) const { return Text().find(piece) != std::string::npos; }

 private:
  static std::string ReadAll() {
    std::ifstream in(CurrentLogFilePath(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::size_t start_ = 0;
};
