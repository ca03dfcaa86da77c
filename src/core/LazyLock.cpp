#include "core/LazyLock.h"

#include <chrono>
#include <limits>

namespace {
std::atomic<int32_t> g_live_locks{0};
std::atomic<int32_t> g_live_semaphores{0};
// Guards the one-time creation of every LazyLock; a constant-initialised std::mutex.
std::mutex g_creation_guard;
}  // namespace

int32_t LiveLockCount() { return g_live_locks.load(); }
int32_t LiveSemaphoreCount() { return g_live_semaphores.load(); }

std::recursive_mutex* LazyLock::Created() {
  std::recursive_mutex* mutex = mutex_.load(std::memory_order_acquire);
  if (mutex != nullptr) return mutex;
  std::lock_guard<std::mutex> guard(g_creation_guard);
  mutex = mutex_.load(std::memory_order_acquire);
  if (mutex == nullptr) {
    mutex = new std::recursive_mutex;
    g_live_locks.fetch_add(1);
    mutex_.store(mutex, std::memory_order_release);
  }
  return mutex;
}

void LazyLock::Enter() { Created()->lock(); }

void LazyLock::Leave() { mutex_.load(std::memory_order_acquire)->unlock(); }

void LazyLock::Destroy() {
  std::lock_guard<std::mutex> guard(g_creation_guard);
  std::recursive_mutex* mutex = mutex_.exchange(nullptr, std::memory_order_acq_rel);
  if (mutex == nullptr) return;
  delete mutex;
  g_live_locks.fetch_sub(1);
}

CountedSemaphore::CountedSemaphore(int32_t initial_count) : count_(initial_count) {
  g_live_semaphores.fetch_add(1);
}

CountedSemaphore::~CountedSemaphore() { Close(); }

// Signal and Close notify while they hold the mutex: a waiter may destroy the semaphore as soon
// as it wakes (a semaphore used as a "done" signal), and must not find a notify still under way.
void CountedSemaphore::Signal() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closed_ || count_.load() == std::numeric_limits<int32_t>::max()) return;  // at its maximum count
  count_.fetch_add(1);
  available_.notify_one();
}

void CountedSemaphore::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  available_.wait(lock, [this] { return closed_ || count_.load() > 0; });
  if (!closed_) count_.fetch_sub(1);
}

bool CountedSemaphore::WaitFor(int64_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool ready = available_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                   [this] { return closed_ || count_.load() > 0; });
  if (!ready || closed_) return false;
  count_.fetch_sub(1);
  return true;
}

void CountedSemaphore::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closed_) return;
  closed_ = true;
  count_.store(0);
  g_live_semaphores.fetch_sub(1);
  available_.notify_all();
}
