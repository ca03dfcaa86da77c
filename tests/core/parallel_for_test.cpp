// Parallel jobs: every piece runs once, and memory that runs out in a piece reaches the caller.
#include "core/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

TEST(ParallelFor, EveryPieceRunsOnce) {
  std::vector<std::atomic<int>> runs(1000);
  ParallelFor(runs.size(), [&](std::size_t i) { ++runs[i]; });
  for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
}

// A piece that ran out of memory on a helper thread ended the program (std::terminate): the
// import that holds a volume's planes, a histogram of a large volume. The job ends and the
// caller's thread gets the std::bad_alloc once every helper has ended, from the first piece or
// from any other, so that its own handling (the volume refused in words) runs.
TEST(ParallelFor, AllocationFailureInAnyPieceReachesTheCallerAfterTheHelpersEnd) {
  for (const std::size_t failing : {std::size_t{0}, std::size_t{5}, std::size_t{63}}) {
    SCOPED_TRACE(failing);
    std::atomic<int> running{0};
    EXPECT_THROW(ParallelFor(64,
                             [&](std::size_t i) {
                               ++running;
                               if (i == failing) {
                                 --running;
                                 throw std::bad_alloc();
                               }
                               --running;
                             }),
                 std::bad_alloc);
    EXPECT_EQ(running.load(), 0) << "no piece still runs once the job has returned";
  }
}
