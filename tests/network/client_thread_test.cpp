// The request queue of one host: which requests are dropped as duplicates, which index stands
// for each, the request descriptions, the first stored reply of a fan-out kept, finished requests
// dropped from the queue, and a stop that ends a worker blocked on a stalled server.
#include "network/WinsockClientThread.h"

#include <gtest/gtest.h>

#include "link_wait.h"
#include "linkserver/LinkServer.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace client_thread_test {

using linkserver::LinkServer;
using linkserver::LinkServerOptions;
using Kind = linkserver::Misbehaviour::Kind;

namespace {

LazyLock replies;

// Each test's client threads log into a folder of its own.
class ClientThread : public testing::Test {
  TempFolder logs_;
  ScopedBaseFolder in_logs_{logs_.Path()};
};

LinkServerOptions StallingServer() {
  LinkServerOptions options;
  options.misbehaviour.kind = Kind::kStall;
  return options;
}

RequestFlags FlagsOf(const WinsockClientThread& thread, int32_t index) {
  RequestFlags flags;
  EXPECT_TRUE(thread.FlagsAt(index, flags)) << index;
  return flags;
}

TEST_F(ClientThread, DuplicatesOfAnUnfinishedLastRequestAreDroppedAndAStopEndsABlockedWorker) {
  // The worker hangs in the connect's keep-alive on a server that never answers, so every request
  // queued meanwhile stays unfinished.
  LinkServer server(StallingServer());
  ASSERT_TRUE(server.Start());
  NetworkSettings settings = QuickLinkSettings();
  settings.socketTimeoutMs = 60000;  // the stop, not the time-out, must end the blocked call
  auto thread =
      WinsockClientThread::Make("stalled", replies, settings, LoopbackSeams(server.Port()));
  ASSERT_EQ(thread->QueueConnect(), 0);
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(20)));

  std::string a, b;
  const struct {
    const char* label;
    std::function<int32_t()> queue;
    int32_t index;
  } cases[] = {
      {"a connect while one is pending", [&] { return thread->QueueConnect(); }, -1},
      {"keep-alive", [&] { return thread->QueueKeepAlive(); }, 1},
      {"the same keep-alive again", [&] { return thread->QueueKeepAlive(); }, 1},
      {"text 5 into a", [&] { return thread->QueueGetText(5, &a); }, 2},
      {"text 6 into a", [&] { return thread->QueueGetText(6, &a); }, 3},
      {"text 6 into b", [&] { return thread->QueueGetText(6, &b); }, 4},
      {"text 6 into b again", [&] { return thread->QueueGetText(6, &b); }, 4},
      {"send x", [&] { return thread->QueueSendFile("x"); }, 5},
      {"send x again", [&] { return thread->QueueSendFile("x"); }, 5},
      {"get x is another request", [&] { return thread->QueueGetFile("x"); }, 6},
      {"send x after get x", [&] { return thread->QueueSendFile("x"); }, 7},
      {"draw-file list into a", [&] { return thread->QueueGetDrawFileList(&a); }, 8},
      {"a keep-alive after it", [&] { return thread->QueueKeepAlive(); }, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.queue(), c.index);
  }
  EXPECT_EQ(thread->QueueLength(), 10);
  EXPECT_EQ(thread->NextIndex(), 0);
  EXPECT_EQ(thread->DescribeRequest(0), "\t0) Type: 0 Past: 0 Current: 1 Success: 0");
  EXPECT_EQ(thread->DescribeRequest(8), "\t8) Type: 8 Past: 0 Current: 0 Success: 0");
  EXPECT_EQ(thread->DescribeRequest(-1), "");
  EXPECT_EQ(thread->DescribeRequest(10), "");

  // Stopping wakes the blocked read long before the minute's time-out; nothing later runs.
  EXPECT_EQ(thread->Stop(true), CThread::kStillActive);
  EXPECT_FALSE(thread->IsRunning());
  EXPECT_TRUE(FlagsOf(*thread, 0).done);
  EXPECT_FALSE(FlagsOf(*thread, 0).succeeded);
  EXPECT_FALSE(FlagsOf(*thread, 1).done);
  EXPECT_EQ(a, "");
}

TEST_F(ClientThread, AKeepAliveOnADownLinkQueuesAConnectAndAFinishedLastRequestIsNoDuplicate) {
  auto thread = WinsockClientThread::Make("down", replies, QuickLinkSettings(),
                                          LoopbackSeams(ClosedLoopbackPort()));
  EXPECT_EQ(thread->QueueKeepAlive(), 0);
  // The keep-alive finds the link down and queues the connect (index 1), which fails.
  ASSERT_TRUE(WaitUntil([&] { return thread->NextIndex() == 2; }));
  EXPECT_EQ(thread->QueueLength(), 2);
  EXPECT_EQ(thread->DescribeRequest(0), "\t0) Type: 2 Past: 1 Current: 0 Success: 0");
  EXPECT_EQ(thread->DescribeRequest(1), "\t1) Type: 0 Past: 1 Current: 0 Success: 0");
  EXPECT_EQ(thread->QueueKeepAlive(), 2);
  ASSERT_TRUE(WaitUntil([&] { return thread->NextIndex() == 4; }));
  // A connect can be queued again once the pending one has run.
  EXPECT_EQ(thread->QueueConnect(), 4);
  EXPECT_FALSE(thread->Status().connected);
}

TEST_F(ClientThread, FinishedRequestsAreDroppedSoTheQueueStaysBounded) {
  auto thread = WinsockClientThread::Make("down", replies, QuickLinkSettings(),
                                          LoopbackSeams(ClosedLoopbackPort()));
  const int32_t total = 3 * WinsockClientThread::kKeptFinished;
  for (int32_t i = 0; i < total; ++i) {
    ASSERT_EQ(thread->QueueGetText(i, nullptr), i);
  }
  ASSERT_TRUE(WaitUntil([&] { return thread->NextIndex() == total; }));
  EXPECT_EQ(thread->HeldRequests(), WinsockClientThread::kKeptFinished);
  EXPECT_EQ(thread->QueueLength(), total);
  // A dropped request reads finished and failed; it is not described any more.
  const RequestFlags dropped = FlagsOf(*thread, 0);
  EXPECT_TRUE(dropped.done);
  EXPECT_FALSE(dropped.succeeded);
  EXPECT_EQ(thread->DescribeRequest(0), "");
  EXPECT_EQ(thread->DescribeRequest(total - 1),
            "\t" + std::to_string(total - 1) + ") Type: 4 Past: 1 Current: 0 Success: 0");
  RequestFlags unknown;
  EXPECT_FALSE(thread->FlagsAt(total, unknown));
}

TEST_F(ClientThread, EveryHostsReplyIsStoredSoTheLastOneStays) {
  // Of two hosts answering the same structure, the first answer stored was kept and the later one
  // dropped; now each answer is stored as it comes, so the page shows the one that came last.
  TempFolder first_pages, second_pages;
  first_pages.WriteFile("Texts/7.txt", "first host");
  second_pages.WriteFile("Texts/7.txt", "second host");
  LinkServerOptions first_options, second_options;
  first_options.folder = first_pages.Path();
  second_options.folder = second_pages.Path();
  LinkServer first(first_options), second(second_options);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  auto one =
      WinsockClientThread::Make("one", replies, QuickLinkSettings(), LoopbackSeams(first.Port()));
  auto two =
      WinsockClientThread::Make("two", replies, QuickLinkSettings(), LoopbackSeams(second.Port()));
  one->QueueConnect();
  two->QueueConnect();
  ASSERT_TRUE(WaitUntil([&] { return one->Status().connected && two->Status().connected; }));

  std::string page;
  const int32_t asked = one->QueueGetText(7, &page);
  ASSERT_TRUE(WaitUntil([&] { return one->NextIndex() > asked; }));
  {
    ScopedLock guard(replies);
    EXPECT_EQ(page, "first host");
  }
  const int32_t asked_too = two->QueueGetText(7, &page);
  ASSERT_TRUE(WaitUntil([&] { return two->NextIndex() > asked_too; }));
  EXPECT_TRUE(FlagsOf(*two, asked_too).succeeded);
  ScopedLock guard(replies);
  EXPECT_EQ(page, "second host");
}

}  // namespace

}  // namespace client_thread_test
