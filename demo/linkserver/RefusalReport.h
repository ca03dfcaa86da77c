// linkserver/RefusalReport.h
// Says each refusal of the link server (a connection refused or closed, an upload refused) as one
// line through the owner's sink (cut at 300 bytes; control bytes and bytes that are no UTF-8
// written as \xNN), bounded: at most linesPerMinute lines in a minute; the refusals past that are
// counted and said in one line when that minute is over (a timer of its own says it then, or
// the next refusal or Flush, whichever comes first), so that a flood of bad clients cannot flood
// the server's output. Without a sink it says nothing and starts no timer. Any thread; the sink
// is called under the report's lock, one line at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace linkserver {

class RefusalReport {
 public:
  using Sink = std::function<void(const std::string& line)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kLinesPerMinute = 20;

  // `minute`: the length of the period the lines are bounded in, measured by `clock`; the timer
  // waits for its end on the steady clock, from the first refusal it did not show.
  explicit RefusalReport(Sink sink, int linesPerMinute = kLinesPerMinute,
                         Clock clock = std::chrono::steady_clock::now,
                         std::chrono::steady_clock::duration minute = std::chrono::minutes(1));
  ~RefusalReport();  // stops the timer
  RefusalReport(const RefusalReport&) = delete;
  RefusalReport& operator=(const RefusalReport&) = delete;

  void Say(const std::string& line);
  // Says how many refusals were not shown, if any.
  void Flush();

 private:
  void FlushLocked();  // under mutex_
  // Says the count once the minute in which refusals went unshown is over.
  void RunTimer();

  const Sink sink_;
  const int linesPerMinute_;
  const Clock clock_;
  const std::chrono::steady_clock::duration minute_;
  std::mutex mutex_;
  std::condition_variable counting_;  // unshown_ became non-zero, or stopping_
  bool stopping_ = false;
  bool started_ = false;
  std::chrono::steady_clock::time_point minuteStart_;
  int shown_ = 0;         // lines said in this minute
  int64_t unshown_ = 0;   // refusals past them
  std::chrono::steady_clock::time_point countDue_;  // on the steady clock: when the minute ends
  std::thread timer_;
};

}  // namespace linkserver
