/*
 * Averages the gaps between successive Tick calls over a sliding window.
 */
#include "atlas/FrameTimer.h"

#include <chrono>
#include <cmath>
#include <numeric>

double FrameTimer::Tick(double now_seconds) {
  if (!started_) {
    started_ = true;
    previous_ = now_seconds;
  }
  const double interval = now_seconds - previous_;
  previous_ = now_seconds;
  // The first call gives an interval of 0, which is accepted. A rejected interval still moves
  // previous_, so the next one is measured from this call.
  if (std::abs(interval - average_) < 1.0) {
    intervals_.push_front(interval);
    if (intervals_.size() > kHistory) intervals_.pop_back();
  }
  if (!intervals_.empty())
    average_ = std::accumulate(intervals_.begin(), intervals_.end(), 0.0) /
               static_cast<double>(intervals_.size());
  return average_;
}

double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
