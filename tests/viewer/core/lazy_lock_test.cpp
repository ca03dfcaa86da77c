/*
 * Checks through LiveLockCount, compared with its value at the start of each test, that a lock
 * comes into being at its first take and goes with Destroy, then that a semaphore keeps its count.
 */
#include "viewer/core/LazyLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(LazyLock, NeverUsedLockCostsNothing) {
  const int32_t before = LiveLockCount();
  LazyLock lock;
  lock.Destroy();
  EXPECT_EQ(LiveLockCount(), before);
}

TEST(LazyLock, ReentrantTakesAndCountedLifetime) {
  const int32_t before = LiveLockCount();
  LazyLock lock;
  lock.Enter();
  lock.Enter();
  // Two nested takes add one, since locks are counted, not takes.
  EXPECT_EQ(LiveLockCount(), before + 1);
  lock.Leave();
  lock.Leave();
  std::thread other([&] {
    ScopedLock guard(lock);  // would block forever if a take were left over
  });
  other.join();
  lock.Destroy();
  EXPECT_EQ(LiveLockCount(), before);
}

TEST(LazyLock, RacingFirstUseCreatesOnce) {
  const int32_t before = LiveLockCount();
  LazyLock lock;
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) threads.emplace_back([&] { ScopedLock guard(lock); });
  for (auto& t : threads) t.join();
  // A second creation in the race would give before + 2.
  EXPECT_EQ(LiveLockCount(), before + 1);
  lock.Destroy();
}

TEST(CountedSemaphore, FirstWaitBlocksUntilSignal) {
  CountedSemaphore semaphore(0);
  EXPECT_FALSE(semaphore.WaitFor(10));
  // With nobody waiting, the signal stays as count 1, which Wait then takes without blocking.
  semaphore.Signal();
  EXPECT_EQ(semaphore.Count(), 1);
  semaphore.Wait();
  EXPECT_EQ(semaphore.Count(), 0);
}
