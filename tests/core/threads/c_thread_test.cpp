#include "core/CThread.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "core/LazyLock.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/log_tail.h"
#include "support/TempFolder.h"

namespace {
constexpr uint32_t kLongWaitMs = 30000;  // a generous bound: reached only when something hangs

// A worker class whose Run (and wake hook) the test gives; made as TestThread.
class TestWork : public CThread {
 public:
  using RunFunction = std::function<uint32_t(TestWork& self, int32_t parameter)>;
  explicit TestWork(RunFunction run, std::function<void()> wake = {})
      : run_(std::move(run)), wake_(std::move(wake)) {}
  using CThread::StopRequested;

 protected:
  uint32_t Run(int32_t parameter) override { return run_(*this, parameter); }
  void WakeForStop() override {
    if (wake_) wake_();
  }

 private:
  RunFunction run_;
  std::function<void()> wake_;
};
using TestThread = CThread::StopOnDestroy<TestWork>;

// A worker class that sleeps on a semaphore until work comes, like a server client thread; its
// wake hook closes the semaphore so that a stop never waits out the time-out. It does not stop
// itself: StopOnDestroy does.
class BlockedWork : public CThread {
 public:
  std::atomic<bool> ended_by_stop{false};
  CountedSemaphore entered{0};
  std::string log_path;
  std::string folder;

 protected:
  uint32_t Run(int32_t) override {
    OpenThreadLog("WsCT", folder);
    log_path = CurrentLogFilePath();
    LogBegin("waiting for work");
    entered.Signal();
    work_.Wait();
    LogEnd("woken");
    ended_by_stop = StopRequested();
    return 0;
  }
  void WakeForStop() override { work_.Close(); }

 private:
  CountedSemaphore work_{0};
};
using BlockedWorker = CThread::StopOnDestroy<BlockedWork>;
}  // namespace

TEST(CThread, ExitCodeOfAnEndedRun) {
  TestThread thread(
      [](TestWork&, int32_t parameter) { return static_cast<uint32_t>(parameter) + 4; });
  EXPECT_EQ(thread.ExitCode(), CThread::kNoExitCode);  // nothing started yet
  EXPECT_EQ(thread.Wait(0), CThread::kWaitFailed);
  EXPECT_EQ(thread.Start(3), 0u);
  EXPECT_EQ(thread.Wait(kLongWaitMs), 0u);
  EXPECT_EQ(thread.ExitCode(), 7u);
  EXPECT_EQ(thread.Wait(0), 0u);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_NE(thread.ThreadId(), 0);
  EXPECT_EQ(thread.Stop(false), 7u);  // an ended thread reports its result
  EXPECT_EQ(thread.ExitCode(), 7u);   // kept once the thread is let go
  EXPECT_EQ(thread.Wait(0), CThread::kWaitFailed);
}

// A Run that threw std::bad_alloc (a server link out of memory) ended the whole program through
// std::terminate. The run ends with kOutOfMemory, said in the log, and the object starts again.
TEST(CThread, ARunThatRunsOutOfMemoryEndsWithItsCodeAndALogLine) {
  LogTail log;  // the worker has no log of its own: its lines go to this thread's
  bool fail = true;
  TestThread thread([&](TestWork&, int32_t) -> uint32_t {
    if (fail) throw std::bad_alloc();
    return 5;
  });
  ASSERT_EQ(thread.Start(0), 0u);
  ASSERT_EQ(thread.Wait(kLongWaitMs), 0u);
  EXPECT_EQ(thread.ExitCode(), CThread::kOutOfMemory);
  EXPECT_TRUE(log.Contains(" ran out of memory; its work has ended")) << log.Text();
  fail = false;
  ASSERT_EQ(thread.Start(0), 0u);
  ASSERT_EQ(thread.Wait(kLongWaitMs), 0u);
  EXPECT_EQ(thread.ExitCode(), 5u);
}

TEST(CThread, StillActiveWhileRunningAndWaitTimesOut) {
  CountedSemaphore release(0);
  TestThread thread([&](TestWork&, int32_t) {
    release.Wait();
    return 11u;
  });
  thread.Start(0);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_EQ(thread.ExitCode(), CThread::kStillActive);
  EXPECT_EQ(thread.Wait(0), CThread::kWaitTimeout);
  EXPECT_EQ(thread.Wait(5), CThread::kWaitTimeout);
  release.Signal();
  EXPECT_EQ(thread.Wait(kLongWaitMs), 0u);
  EXPECT_EQ(thread.ExitCode(), 11u);
  EXPECT_FALSE(thread.IsRunning());

  // Started again, the object reports the new run.
  thread.Start(0);
  EXPECT_EQ(thread.ExitCode(), CThread::kStillActive);
  release.Signal();
  EXPECT_EQ(thread.Wait(kLongWaitMs), 0u);
  EXPECT_EQ(thread.ExitCode(), 11u);
}

// Stop(false) forgets a running thread without touching it: it runs on to its own end.
TEST(CThread, StopWithoutTerminateLeavesTheThreadRunning) {
  CountedSemaphore release(0), done(0);
  TestThread thread([&](TestWork&, int32_t) {
    release.Wait();
    done.Signal();
    return 1u;
  });
  thread.Start(0);
  EXPECT_EQ(thread.Stop(false), CThread::kStillActive);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.StopRequested());
  EXPECT_EQ(thread.Wait(0), CThread::kWaitFailed);
  release.Signal();
  EXPECT_TRUE(done.WaitFor(kLongWaitMs));
}

// A thread blocked on its semaphore is woken by the stop, ends within the stop time-out, and
// leaves logging usable: it held nothing when it was stopped.
TEST(CThread, StopWakesABlockedThreadAndLoggingGoesOn) {
  TempFolder folder;
  BlockedWorker worker;
  worker.folder = folder / "Viewer/";
  worker.SetStopTimeout(kLongWaitMs);
  worker.Start(0);
  ASSERT_TRUE(worker.entered.WaitFor(kLongWaitMs));
  EXPECT_EQ(worker.Stop(true), CThread::kStillActive);  // it still ran as the stop began
  EXPECT_TRUE(worker.ended_by_stop.load());             // and was joined: its Run has returned
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.ExitCode(), CThread::kStillActive);

  std::thread later([&] {
    OpenThreadLog("Rnnr", folder / "Viewer/");
    Log("after the stop");
  });
  later.join();
  const std::vector<std::string> lines = Split(ReadWholeFile(worker.log_path), '\n');
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(19), "  waiting for work");
  EXPECT_EQ(lines[1].substr(19), "  woken");
}

// A Run that ignores the stop is waited for only up to the time-out, then left to itself.
TEST(CThread, StopOfAThreadThatIgnoresItTimesOutAndDetaches) {
  CountedSemaphore release(0), done(0);
  TestThread thread([&](TestWork&, int32_t) {
    release.Wait();  // nothing wakes this but the test
    Log("ran on after being let go");
    done.Signal();
    return 2u;
  });
  thread.SetStopTimeout(20);
  thread.Start(0);
  EXPECT_EQ(thread.Stop(true), CThread::kStillActive);
  EXPECT_TRUE(thread.StopRequested());
  EXPECT_FALSE(thread.IsRunning());
  Log("logging works while the thread is still blocked");
  release.Signal();
  EXPECT_TRUE(done.WaitFor(kLongWaitMs));
}

// Deleting the object ends a thread that still runs; its Run watches the stop flag.
TEST(CThread, DeletingTheObjectStopsItsThread) {
  std::atomic<bool> saw_stop{false};
  CountedSemaphore entered(0);
  auto thread = std::make_unique<TestThread>([&](TestWork& self, int32_t) {
    entered.Signal();
    while (!self.StopRequested()) std::this_thread::yield();
    saw_stop = true;
    return 0u;
  });
  thread->Start(0);
  ASSERT_TRUE(entered.WaitFor(kLongWaitMs));
  thread.reset();
  EXPECT_TRUE(saw_stop.load());
}

// A worker class that does not stop its thread itself is still woken and joined on destruction,
// before its members (the semaphore Run sleeps on) go.
TEST(CThread, AWorkerThatDoesNotStopItselfIsWokenAndJoinedBeforeItsMembersGo) {
  TempFolder folder;
  auto worker = std::make_unique<BlockedWorker>();
  worker->folder = folder / "Viewer/";
  worker->Start(0);
  ASSERT_TRUE(worker->entered.WaitFor(kLongWaitMs));
  const std::string log_path = worker->log_path;
  worker.reset();
  const std::vector<std::string> lines = Split(ReadWholeFile(log_path), '\n');
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(19), "  woken");
}

// A run the object let go of (Stop without terminate, a stop that timed out, a new start) still
// runs on the object: destroying the object asks it to stop, wakes it and waits until it returned.
TEST(CThread, DestroyingTheObjectWaitsForEveryRunItLetGo) {
  struct Case {
    const char* name;
    int runs;  // started on the object
    std::function<void(TestThread& thread, CountedSemaphore& entered, CountedSemaphore& woken)>
        let_go;
  } cases[] = {
      {"stop without terminate", 1,
       [](TestThread& thread, CountedSemaphore&, CountedSemaphore&) {
         EXPECT_EQ(thread.Stop(false), CThread::kStillActive);
       }},
      {"stop that timed out", 1,
       [](TestThread& thread, CountedSemaphore&, CountedSemaphore& woken) {
         thread.SetStopTimeout(0);
         EXPECT_EQ(thread.Stop(true), CThread::kStillActive);
         EXPECT_TRUE(woken.WaitFor(kLongWaitMs));  // the stop's own wake
       }},
      {"second start", 2,
       [](TestThread& thread, CountedSemaphore& entered, CountedSemaphore&) {
         EXPECT_EQ(thread.Start(1), 0u);
         EXPECT_TRUE(entered.WaitFor(kLongWaitMs));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedSemaphore entered(0), release(0), woken(0);
    std::atomic<int> saw_stop{0};
    auto thread = std::make_unique<TestThread>(
        [&](TestWork& self, int32_t) {
          entered.Signal();
          release.Wait();  // only the test releases it: the wake does not
          if (self.StopRequested()) ++saw_stop;
          return 0u;
        },
        [&] { woken.Signal(); });
    thread->Start(0);
    ASSERT_TRUE(entered.WaitFor(kLongWaitMs));
    c.let_go(*thread, entered, woken);
    std::thread destroyer([&] { thread.reset(); });
    EXPECT_TRUE(woken.WaitFor(kLongWaitMs)) << "the destruction did not wake the run";
    for (int i = 0; i < c.runs; ++i) release.Signal();
    destroyer.join();
    EXPECT_EQ(saw_stop.load(), c.runs) << "a run ended before the destruction asked it to stop";
  }
}

// A worker's stack overflow can only be reported on a stack of its own for signals.
TEST(CThread, ARunHasAnAlternateSignalStack) {
  TestThread thread([](TestWork&, int32_t) {
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
                   current.ss_size >= 16384
               ? 1u
               : 0u;
  });
  thread.Start(0);
  ASSERT_EQ(thread.Wait(kLongWaitMs), 0u);
  EXPECT_EQ(thread.ExitCode(), 1u);
}
