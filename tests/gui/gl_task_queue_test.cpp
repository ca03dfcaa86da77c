/*
 * Checks the queue's promises about order, lifetime and threads: calls run first in, first out, a
 * single RunAll also takes calls posted while it runs, and each call's captures are released as
 * soon as it has run.
 */
#include "gui/GLTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(GLTaskQueue, RunsInPostingOrderIncludingCallsPostedByCalls) {
  GLTaskQueue queue;
  std::vector<int> order;
  // Call 1 posts 3 when 2 is already waiting, so 3 lands behind 2; 3 then posts 4, still within
  // the one pass.
  queue.Post([&] {
    order.push_back(1);
    queue.Post([&] {
      order.push_back(3);
      queue.Post([&] { order.push_back(4); });
    });
  });
  queue.Post([&] { order.push_back(2); });
  queue.RunAll();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(GLTaskQueue, CallIsDestroyedRightAfterItRunsAndQueuedCallsWithTheQueue) {
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  {
    GLTaskQueue queue;
    bool released_before_next = false;
    // The closure becomes the only owner, so the weak pointer expires just when the queue destroys
    // the call.
    queue.Post([kept = std::move(held)] { EXPECT_EQ(*kept, 7); });
    queue.Post([&] { released_before_next = watch.expired(); });
    queue.RunAll();
    EXPECT_TRUE(released_before_next);

    auto unrun = std::make_shared<int>(8);
    watch = unrun;
    queue.Post([kept = std::move(unrun)] { ADD_FAILURE() << "a queue that is not drained runs nothing"; });
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

TEST(GLTaskQueue, ManyPostingThreadsWhileThePassRuns) {
  GLTaskQueue queue;
  constexpr int kThreads = 6;
  constexpr int kCallsEach = 500;
  std::atomic<int> ran{0};
  std::atomic<int> started{0};
  // Needs no lock: the calls run on the thread that calls RunAll, and the posters never touch it.
  std::vector<int> last_seen(kThreads, -1);  // written only by the running pass
  bool in_order = true;

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kCallsEach; ++i) {
        queue.Post([&, t, i] {
          // Starting at -1 lets call 0 pass the same check.
          in_order = in_order && last_seen[t] == i - 1;  // each thread's calls keep their order
          last_seen[t] = i;
          ++ran;
        });
      }
    });
  }
  // Drain while the threads post, then once more after they are done.
  while (started.load() < kThreads || ran.load() < kThreads * kCallsEach / 2) queue.RunAll();
  // After the joins nothing can be posted any more, so one last pass must leave the queue empty.
  for (auto& p : posters) p.join();
  queue.RunAll();
  EXPECT_EQ(ran.load(), kThreads * kCallsEach);
  EXPECT_TRUE(in_order);
  EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(GLTaskQueue, CallPostedFromAnotherThreadDuringThePassRunsInTheSamePass) {
  GLTaskQueue queue;
  bool late_ran = false;
  queue.Post([&] {
    std::thread other([&] { queue.Post([&] { late_ran = true; }); });
    // Joining inside the call guarantees the post happens during the pass; a queue that held its
    // lock while running calls would deadlock here.
    other.join();
  });
  queue.RunAll();
  EXPECT_TRUE(late_ran);
}

}  // namespace
