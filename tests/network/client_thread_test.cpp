// The request queue of one host: which requests are dropped as duplicates, which index stands
// for each, the request descriptions, the first stored reply of a fan-out kept, finished requests
// dropped from the queue, a stop that ends a worker blocked on a stalled server, only the text last
// asked for waited for, and a reply refused for its length that leaves the link in step.
#include "network/WinsockClientThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "link_wait.h"
#include "linkserver/LinkServer.h"
#include "scripted_service.h"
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

// A scripted server that answers "Sending UID: <n>" with "page <n>" on every connection, holding
// the first answer back until Release, and the one for UID 1 as `long_page` when it is given. It
// records every request it reads.
class PageService {
 public:
  explicit PageService(std::string long_page = "")
      : longPage_(std::move(long_page)),
        service_([this](ScriptedPeer& peer, int) {
          if (!peer.Open()) return;
          for (std::string asked; !(asked = peer.ReadText()).empty();) {
            if (!Record(asked)) continue;
            const std::string uid = asked.substr(std::string("Sending UID: ").size());
            if (uid == "1" && !longPage_.empty()) {
              if (!peer.SendText(longPage_)) return;
            } else if (!peer.SendText("page " + uid)) {
              return;
            }
          }
        }) {}
  ~PageService() { Release(); }

  uint16_t Port() const { return service_.Port(); }
  int Connections() const { return service_.Connections(); }
  void HoldTheFirstAnswer() {
    std::lock_guard<std::mutex> guard(lock_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    holding_ = false;
    changed_.notify_all();
  }
  std::vector<std::string> Asked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return asked_;
  }

 private:
  // Records a page request (false for anything else); the first is held while asked to.
  bool Record(const std::string& asked) {
    std::unique_lock<std::mutex> guard(lock_);
    if (asked.rfind("Sending UID: ", 0) != 0) return false;
    asked_.push_back(asked);
    changed_.wait(guard, [this] { return asked_.size() > 1 || !holding_; });
    return true;
  }

  const std::string longPage_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool holding_ = false;
  std::vector<std::string> asked_;
  ScriptedService service_;  // last: its thread reads the members above
};

// 350 quick clicks on structures were each asked for and waited for in turn (about 100 s), every
// reply stored and shown. Now a request for the same reply text supersedes the earlier ones: those
// still queued are not sent, and the reply of the one under way is thrown away.
TEST_F(ClientThread, OnlyTheTextLastAskedForIsWaitedForAndStored) {
  PageService service;
  service.HoldTheFirstAnswer();
  NetworkSettings settings = QuickLinkSettings();
  settings.socketTimeoutMs = 20000;  // the held answer must not time out
  auto thread = WinsockClientThread::Make("pages", replies, settings, LoopbackSeams(service.Port()));
  thread->QueueConnect();
  ASSERT_TRUE(WaitUntil([&] { return thread->Status().connected; }));

  std::string page;
  const int32_t first = thread->QueueGetText(0, &page);
  ASSERT_TRUE(WaitUntil([&] { return service.Asked().size() == 1; })) << "the first request under way";
  constexpr int32_t kClicks = 50;
  int32_t last = first;
  for (int32_t uid = 1; uid < kClicks; ++uid) last = thread->QueueGetText(uid, &page);
  service.Release();
  ASSERT_TRUE(WaitUntil([&] { return thread->NextIndex() > last; }));

  EXPECT_EQ(service.Asked(), (std::vector<std::string>{"Sending UID: 0",
                                                        "Sending UID: " + std::to_string(kClicks - 1)}))
      << "only the request under way and the last one go out";
  EXPECT_FALSE(FlagsOf(*thread, first).succeeded) << "the earlier reply is thrown away";
  EXPECT_FALSE(FlagsOf(*thread, first + 1).succeeded);
  EXPECT_TRUE(FlagsOf(*thread, last).succeeded);
  ScopedLock guard(replies);
  EXPECT_EQ(page, "page " + std::to_string(kClicks - 1));
}

// A reply one byte over the text limit was refused, then the rest of its bytes were read as the
// next reply ("READ ERROR length 1325738964"), so the next page failed too. Now the refused
// reply ends that connection and the link is made again, and the next page is read right.
TEST_F(ClientThread, AReplyRefusedForItsLengthEndsTheConnectionAndTheNextPageIsReadRight) {
  const NetworkSettings settings = QuickLinkSettings();
  const auto limit = static_cast<std::size_t>(settings.maxTextPacketBytes);
  // Words, so that the bytes left unread make a huge length field when misread.
  std::string long_page;
  while (long_page.size() <= limit) long_page += "A line of an overlong page. ";
  long_page.resize(limit + 1);
  PageService service(long_page);
  auto thread = WinsockClientThread::Make("pages", replies, settings, LoopbackSeams(service.Port()));
  thread->QueueConnect();
  ASSERT_TRUE(WaitUntil([&] { return thread->Status().connected; }));

  std::string refused, next;
  const int32_t too_long = thread->QueueGetText(1, &refused);
  const int32_t after = thread->QueueGetText(2, &next);
  ASSERT_TRUE(WaitUntil([&] { return thread->NextIndex() > after; }));
  EXPECT_FALSE(FlagsOf(*thread, too_long).succeeded);
  EXPECT_TRUE(FlagsOf(*thread, after).succeeded);
  EXPECT_EQ(service.Connections(), 2) << "the connection of the refused reply is not read again";
  EXPECT_TRUE(thread->Status().connected);
  ScopedLock guard(replies);
  EXPECT_EQ(refused, "") << "a refused reply leaves its text as it was";
  EXPECT_EQ(next, "page 2");
}

}  // namespace

}  // namespace client_thread_test
