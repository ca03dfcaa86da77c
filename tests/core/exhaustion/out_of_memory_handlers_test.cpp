// The handlers of memory that ran out built their log line with the heap that had just run out:
// with every further allocation failing, the handler threw again and the thread, and so the
// program, ended (status 134). Each handler below runs on a thread where every allocation fails
// from the moment its work throws; it says its line, and the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "core/CThread.h"
#include "core/Log.h"
#include "failing_allocations.h"
#include "gui/DetachedWorker.h"
#include "gui/log_tail.h"
#include "network/WinsockClientThread.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "../../network/link_wait.h"

namespace {

[[noreturn]] void RunOutForGood() {
  FailEveryAllocationOnThisThread();
  throw std::bad_alloc();
}

class RunningOutThread : public CThread {
 protected:
  uint32_t Run(int32_t) override { RunOutForGood(); }
};

// What every handler says it says through this: the main loop's, the logic table's and the
// automatic registration's handlers hold nothing else that could allocate.
TEST(OutOfMemoryHandler, ALineWrittenWithEveryAllocationFailingIsWhole) {
  LogTail log;
  std::thread([] {
    FailEveryAllocationOnThisThread();
    LogWithoutAllocating({"Memory ran out while the window's input was handled", std::string_view("; that turn is dropped")});
  }).join();
  EXPECT_TRUE(log.Contains("Memory ran out while the window's input was handled; that turn is dropped\n")) << log.Text();
  // As every line: its time and the blank that stands for the empty tag and depth 0.
  const std::string text = log.Text();
  ASSERT_GE(text.size(), 21u);
  EXPECT_EQ(text.substr(4, 1) + text.substr(7, 1) + text.substr(13, 1) + text.substr(19, 2), "--:  ") << text;
}

TEST(OutOfMemoryHandler, AThreadWhoseWorkRanOutEndsWithItsCodeAndItsLine) {
  LogTail log;  // the worker has no log of its own: its line goes to this thread's
  CThread::StopOnDestroy<RunningOutThread> thread;
  ASSERT_EQ(thread.Start(0), 0u);
  ASSERT_EQ(thread.Wait(20000), 0u);
  EXPECT_EQ(thread.ExitCode(), CThread::kOutOfMemory);
  EXPECT_TRUE(log.Contains(" ran out of memory; its work has ended")) << log.Text();
}

TEST(OutOfMemoryHandler, ADetachedBodyThatRanOutIsSaidAndEnds) {
  LogTail log;
  ASSERT_TRUE(RunDetached("The test's work", [] { RunOutForGood(); }));
  EXPECT_TRUE(WaitUntil([&] { return log.Contains("The test's work: memory ran out; it has ended"); }))
      << log.Text();
}

// The link's client thread writes its own log in the base folder.
std::string ClientThreadLogs(const TempFolder& base) {
  std::string text;
  const std::filesystem::path folder = std::filesystem::path(base.Path()) / "Viewer" / "Logs";
  if (!std::filesystem::exists(folder)) return text;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("WsCT ", 0) != 0) continue;
    std::ifstream in(entry.path());
    std::ostringstream all;
    all << in.rdbuf();
    text += all.str();
  }
  return text;
}

TEST(OutOfMemoryHandler, ALinkRequestThatRanOutFailsAndIsSaid) {
  TempFolder base;
  ScopedBaseFolder in_base(base.Path());
  LazyLock replies;
  WinsockClient::Seams seams;
  seams.resolver = LoopbackResolver();
  seams.connectionPort = []() -> int32_t { RunOutForGood(); };
  auto thread = WinsockClientThread::Make("exhausted", replies, QuickLinkSettings(), seams);
  const int32_t connect = thread->QueueConnect();
  ASSERT_EQ(connect, 0);
  EXPECT_TRUE(WaitUntil([&] {
    return ClientThreadLogs(base).find("Link to exhausted: memory ran out during a request; the request failed") !=
           std::string::npos;
  })) << ClientThreadLogs(base);
  // The thread may go no further with every allocation failing; the program goes on and stops it.
  thread.reset();
  replies.Destroy();
}

}  // namespace
