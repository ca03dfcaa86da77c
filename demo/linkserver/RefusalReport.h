// linkserver/RefusalReport.h
// Says each refusal of the link server (a connection refused or closed, an upload refused) as one
// line through the owner's sink (control bytes shown as "?", cut at 300 bytes), bounded: at most linesPerMinute lines in a minute; the refusals
// past that are counted and said in one line when that minute is over (at the next refusal or at
// Flush), so that a flood of bad clients cannot flood the server's output. Without a sink it says
// nothing. Any thread; the sink is called under the report's lock, one line at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace linkserver {

class RefusalReport {
 public:
  using Sink = std::function<void(const std::string& line)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kLinesPerMinute = 20;

  explicit RefusalReport(Sink sink, int linesPerMinute = kLinesPerMinute,
                         Clock clock = std::chrono::steady_clock::now)
      : sink_(std::move(sink)), linesPerMinute_(linesPerMinute), clock_(std::move(clock)) {}

  void Say(const std::string& line);
  // Says how many refusals were not shown, if any.
  void Flush();

 private:
  void FlushLocked();  // under mutex_

  const Sink sink_;
  const int linesPerMinute_;
  const Clock clock_;
  std::mutex mutex_;
  bool started_ = false;
  std::chrono::steady_clock::time_point minuteStart_;
  int shown_ = 0;         // lines said in this minute
  int64_t unshown_ = 0;   // refusals past them
};

}  // namespace linkserver
