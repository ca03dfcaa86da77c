// Shutdown's wait for detached work: it returns only once every hold is released.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/BackgroundWork.h"

namespace {

TEST(BackgroundWork, WaitReturnsOnceTheWorkersHoldIsReleased) {
  EXPECT_EQ(BackgroundWorkCount(), 0);
  WaitForBackgroundWork();  // nothing held: returns at once
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  std::thread([hold = HoldBackgroundWork(), released, &finished] {
    released.wait();
    finished.store(true);
  }).detach();
  EXPECT_EQ(BackgroundWorkCount(), 1);
  release.set_value();
  WaitForBackgroundWork();
  EXPECT_TRUE(finished.load());  // the hold goes with the worker's call, after its work
  EXPECT_EQ(BackgroundWorkCount(), 0);
}

}  // namespace
