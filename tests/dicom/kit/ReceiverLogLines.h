// dicom/kit/ReceiverLogLines.h
// Collects the DICOM receiver's log lines (DCMTK's logger "dcmtk.apps.storescp", at info level,
// kept off the console) while it lives, and lets a test wait for a line. Any thread may log.
#pragma once

#include <dcmtk/oflog/oflog.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class ReceiverLogLines {
 public:
  ReceiverLogLines();
  ~ReceiverLogLines();
  ReceiverLogLines(const ReceiverLogLines&) = delete;
  ReceiverLogLines& operator=(const ReceiverLogLines&) = delete;

  // Waits (at most 30 seconds) until a line holding the text has been logged.
  bool WaitFor(const std::string& text);
  bool Contains(const std::string& text);
  std::vector<std::string> Lines();

  struct Sink;

 private:
  dcmtk::log4cplus::SharedAppenderPtr appender_;
  Sink* sink_;  // owned by appender_
};
