// atlas/FrameTimer.h
// Smoothed seconds per frame: the average of up to 50 recent frame intervals. An interval 1 second
// or more away from the running average (a pause, a load behind the busy screen) is left out.
// One instance per scene owner; GUI thread.
#pragma once

#include <cstddef>
#include <deque>

class FrameTimer {
 public:
  static constexpr size_t kHistory = 50;

  // The time now in seconds on a monotonic clock; the first call starts the timing. Returns the
  // current average (0 until an interval has been accepted).
  double Tick(double now_seconds);
  double Average() const { return average_; }

 private:
  bool started_ = false;
  double previous_ = 0;
  double average_ = 0;
  std::deque<double> intervals_;  // newest first
};

// Seconds on the monotonic clock.
double MonotonicSeconds();
