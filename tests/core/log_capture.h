// Test helper: the messages that the calling thread logs while a LogCapture lives. Opens the
// thread's log beside the test program (TestOutputFolder) when it has none yet, under a name of its own so
// that test processes running side by side never share a file; untagged lines only.
#pragma once

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/Log.h"
#include "support/TestOutputFolder.h"

class LogCapture {
 public:
  LogCapture() {
    OpenThreadLog("core_tests-" + std::to_string(std::random_device()()), TestOutputFolder() + "/test_output/");
    path_ = CurrentLogFilePath();
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    start_ = in.is_open() ? static_cast<std::streamoff>(in.tellg()) : 0;
  }

  // Each new line without its time stamp and the blanks after it.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    std::ifstream in(path_, std::ios::binary);
    in.seekg(start_);
    for (std::string line; std::getline(in, line);) {
      const std::string::size_type text = line.find_first_not_of(' ', kTimeLength);
      messages.push_back(text == std::string::npos ? "" : line.substr(text));
    }
    return messages;
  }

 private:
  static constexpr std::string::size_type kTimeLength = 19;  // "YYYY-MM-DD HH:MM:SS"
  std::string path_;
  std::streamoff start_ = 0;
};
