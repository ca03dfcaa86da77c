// core/LazyLock.h
// The one lock kind of the program: re-entrant, created on first use, counted process-wide.
// A LazyLock is constant-initialised (no constructor runs), so program-wide locks work before
// other globals are set up. Owners call Destroy in their destructors; program-wide locks are
// never destroyed, since detached threads may still use them at exit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class LazyLock {
 public:
  constexpr LazyLock() = default;
  LazyLock(const LazyLock&) = delete;
  LazyLock& operator=(const LazyLock&) = delete;

  // Creates the lock on first use (exactly once, also under a race), then takes it.
  void Enter();
  // Releases one take; the caller holds the lock.
  void Leave();
  // Deletes a created lock and lowers the live count; nothing for a lock never used.
  void Destroy();
  bool IsCreated() const { return mutex_.load(std::memory_order_acquire) != nullptr; }

 private:
  std::recursive_mutex* Created();
  std::atomic<std::recursive_mutex*> mutex_{nullptr};
};

// Holds a LazyLock for the length of a scope.
class ScopedLock {
 public:
  explicit ScopedLock(LazyLock& lock) : lock_(lock) { lock_.Enter(); }
  ~ScopedLock() { lock_.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  LazyLock& lock_;
};

// A copy of a field taken while holding the lock that guards it: the body of a locked getter.
template <class T>
T LockedCopy(LazyLock& lock, const T& field) {
  ScopedLock hold(lock);
  return field;
}

// A semaphore whose count is mirrored for display; a worker sleeps on it until work is queued.
class CountedSemaphore {
 public:
  explicit CountedSemaphore(int32_t initial_count);
  ~CountedSemaphore();
  CountedSemaphore(const CountedSemaphore&) = delete;
  CountedSemaphore& operator=(const CountedSemaphore&) = delete;

  void Signal();  // ignored at the maximum count, 2147483647, and once closed
  // Waits without a time limit until the count is above zero, then takes one.
  void Wait();
  // Waits at most timeout_ms; true when one was taken.
  [[nodiscard]] bool WaitFor(int64_t timeout_ms);
  int32_t Count() const { return count_.load(); }
  // Lowers the live-semaphore count and sets the count to 0; later waits return at once.
  void Close();

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  std::atomic<int32_t> count_;
  bool closed_ = false;
};

// Process-wide counts shown by the network status panel.
int32_t LiveLockCount();       // "Critical Sections: "
int32_t LiveSemaphoreCount();  // "Semaphores: "
