#include "core/LazyLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// Starts all threads at once, so that they reach the code under test at the same moment.
class StartLine {
 public:
  explicit StartLine(int runners) : waiting_(runners) {}
  void Arrive() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting_;
};
}  // namespace

TEST(LazyLock, NeverUsedLockCostsNothing) {
  const int32_t before = LiveLockCount();
  LazyLock lock;
  lock.Destroy();
  EXPECT_FALSE(lock.IsCreated());
  EXPECT_EQ(LiveLockCount(), before);
}

TEST(LazyLock, ReentrantTakesAndCountedLifetime) {
  const int32_t before = LiveLockCount();
  LazyLock lock;
  lock.Enter();
  lock.Enter();
  EXPECT_EQ(LiveLockCount(), before + 1);
  lock.Leave();
  lock.Leave();
  std::thread other([&] {
    ScopedLock guard(lock);  // would block forever if a take were left over
  });
  other.join();
  lock.Destroy();
  EXPECT_EQ(LiveLockCount(), before);
  // A destroyed lock is created anew, and counted again, by its next use.
  { ScopedLock guard(lock); }
  EXPECT_EQ(LiveLockCount(), before + 1);
  lock.Destroy();
  EXPECT_EQ(LiveLockCount(), before);
}

TEST(LazyLock, SixteenThreadsRacingFirstUseCreateOneLock) {
  const int32_t before = LiveLockCount();
  static LazyLock lock;  // program-wide style: zero storage, no constructor needed
  StartLine start(16);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&] {
      start.Arrive();
      ScopedLock guard(lock);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(LiveLockCount(), before + 1);
  lock.Destroy();
}

TEST(LazyLock, ExcludesOtherThreads) {
  LazyLock lock;
  int64_t counter = 0;  // plain on purpose: only the lock keeps the increments whole
  StartLine start(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      start.Arrive();
      for (int n = 0; n < 2000; ++n) {
        ScopedLock guard(lock);
        ScopedLock again(lock);  // re-entered by its holder
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 8 * 2000);
  lock.Destroy();
}

TEST(LazyLock, ScopedLockLeavesWhenAnExceptionPasses) {
  LazyLock lock;
  EXPECT_THROW(
      {
        ScopedLock guard(lock);
        throw std::runtime_error("leave the scope");
      },
      std::runtime_error);
  std::thread other([&] { ScopedLock guard(lock); });
  other.join();
  lock.Destroy();
}

TEST(CountedSemaphore, FirstWaitBlocksUntilSignal) {
  const int32_t before = LiveSemaphoreCount();
  CountedSemaphore semaphore(0);
  EXPECT_EQ(LiveSemaphoreCount(), before + 1);
  EXPECT_FALSE(semaphore.WaitFor(0));
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    semaphore.Wait();
    woke = true;
  });
  EXPECT_FALSE(woke.load());
  semaphore.Signal();
  waiter.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(semaphore.Count(), 0);

  semaphore.Signal();
  EXPECT_EQ(semaphore.Count(), 1);
  semaphore.Wait();
  EXPECT_EQ(semaphore.Count(), 0);
}

TEST(CountedSemaphore, CountsEverySignal) {
  CountedSemaphore semaphore(1);
  std::vector<std::thread> signallers;
  for (int i = 0; i < 4; ++i)
    signallers.emplace_back([&] {
      for (int n = 0; n < 100; ++n) semaphore.Signal();
    });
  for (auto& t : signallers) t.join();
  EXPECT_EQ(semaphore.Count(), 401);
  for (int n = 0; n < 401; ++n) ASSERT_TRUE(semaphore.WaitFor(0));
  EXPECT_FALSE(semaphore.WaitFor(0));
}

// Closing wakes a thread blocked on the semaphore; a stopping worker relies on that.
TEST(CountedSemaphore, CloseWakesWaitersAndUncounts) {
  const int32_t before = LiveSemaphoreCount();
  CountedSemaphore semaphore(0);
  std::thread waiter([&] { semaphore.Wait(); });
  semaphore.Close();
  waiter.join();
  EXPECT_EQ(semaphore.Count(), 0);
  EXPECT_EQ(LiveSemaphoreCount(), before);
  semaphore.Signal();  // ignored once closed
  EXPECT_EQ(semaphore.Count(), 0);
  semaphore.Close();  // and closing twice uncounts once
  EXPECT_EQ(LiveSemaphoreCount(), before);
}

// A "done" semaphore was notified after its mutex was released, so a waiter that woke and
// destroyed it at once could leave the notify running on freed memory. The notify now ends first.
TEST(CountedSemaphore, WaiterMayDestroyItAsSoonAsItWakes) {
  for (int i = 0; i < 500; ++i) {
    auto* done = new CountedSemaphore(0);
    std::thread signaller([done] { done->Signal(); });
    done->Wait();
    delete done;
    signaller.join();
  }
}
