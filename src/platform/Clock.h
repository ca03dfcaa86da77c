// platform/Clock.h
// A monotonic millisecond clock for animations, timers and idle times (C clock() is CPU time on
// Linux). Tests replace it with a fake through ScopedFakeClock. Any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point; never goes backwards.
int64_t MonotonicMilliseconds();

// While it lives, MonotonicMilliseconds returns its value instead of the real clock.
class ScopedFakeClock {
 public:
  explicit ScopedFakeClock(int64_t start_ms = 0);
  ~ScopedFakeClock();
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

  void Set(int64_t ms);
  void Advance(int64_t ms);
  int64_t Now() const;

 private:
  std::atomic<int64_t> now_;
};

}  // namespace platform
