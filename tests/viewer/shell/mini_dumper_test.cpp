#include "templates/MiniDumper.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/CThread.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "platform/Process.h"
#include "support/DeathTestFolder.h"
#include "support/TempFolder.h"

namespace {
// A bound reached only by a child that hangs.
constexpr int kHangBoundMs = 30000;

struct ChildEnd {
  bool exited = false;  // false: still running at the bound, then killed
  int status = 0;       // as waitpid gives it
};

// Runs body in a forked child (which must end the process itself) and waits for its end, at most
// up to the hang bound.
ChildEnd RunChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  ChildEnd end;
  const int pid_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{pid_fd, POLLIN, 0};
  end.exited = pid_fd >= 0 && ::poll(&ended, 1, kHangBoundMs) == 1;
  if (!end.exited) ::kill(pid, SIGKILL);
  ::waitpid(pid, &end.status, 0);
  if (pid_fd >= 0) ::close(pid_fd);
  return end;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Recurses until the stack runs out; the frame's use after the call keeps it from being a loop.
int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return depth == -1 ? 0 : Recurse(depth + 1) + frame[0];
}

class OverflowingWork : public CThread {
 protected:
  uint32_t Run(int32_t) override { return static_cast<uint32_t>(Recurse(0)); }
};

// Eight threads log into files of their own in a loop, then all of them get a fault at once: the
// first handler writes the report while the others stop where they were, which may be inside the
// logger's lock or inside the C library's time conversion.
[[noreturn]] void CrashWhileEightThreadsLog(const std::string& base) {
  OpenThreadLog("View", base + "/Viewer/");
  new MiniDumper(base + "/");
  std::atomic<int> logging{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      OpenThreadLog("T" + IntToString(i), base + "/Viewer/");
      Log("thread " + IntToString(platform::CurrentThreadId()));
      ++logging;
      for (;;) LogTagged("Loop", "a line");
    });
  }
  while (logging.load() < 8) std::this_thread::yield();
  for (std::thread& thread : threads) ::pthread_kill(thread.native_handle(), SIGSEGV);
  for (;;) ::pause();
}

TEST(MiniDumper, ACrashWritesTheDumpBesideTheLogsAndEndsWithTheSignal) {
  DeathTestFolder base;
  EXPECT_EXIT(
      {
        OpenThreadLog("View", base / "Viewer/");
        new MiniDumper(base.Path() + "/");
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(base / "Viewer/Logs"))
    names.push_back(entry.path().filename().string());
  const std::regex dump(R"(View \d{8} \d{6}\.log\.\d{8} \d{6}\.dmp)");
  int dumps = 0;
  for (const std::string& name : names) {
    if (!std::regex_match(name, dump)) continue;
    ++dumps;
    EXPECT_NE(ReadWholeFile(base / ("Viewer/Logs/" + name)).find("Signal: 11 (SIGSEGV)"), std::string::npos);
  }
  EXPECT_EQ(dumps, 1) << names.size() << " files";
}

TEST(MiniDumper, ADumpPathThatDoesNotFitIsNotWritten) {
  DeathTestFolder base;
  EXPECT_EXIT(
      {
        MiniDumper dumper(base.Path() + "/");
        char fits[4096];
        char small[16];
        const bool ok = dumper.SetDumpFileName(fits, sizeof fits) &&
                        std::string(fits).rfind(base.Path() + "/Viewer/Logs/", 0) == 0 &&
                        !dumper.SetDumpFileName(small, sizeof small);
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        MiniDumper dumper(std::string(5000, 'x') + "/");
        char buffer[4096];
        std::_Exit(dumper.SetDumpFileName(buffer, sizeof buffer) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// A crash must never hang on what another thread held when it stopped. Twenty runs in a row each
// end with the crash's status and one report named after the log of the thread that crashed.
TEST(MiniDumper, ACrashWhileThreadsLogEndsWithAReportAndNeverHangs) {
  const std::regex dump_name(R"((T\d \d{8} \d{6}\.log)\.(\d{8} \d{6})\.dmp)");
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + IntToString(run));
    TempFolder base;
    const std::string stamp_before = LogTimeStamp();
    const ChildEnd end = RunChild([&] { CrashWhileEightThreadsLog(base.Path()); });
    const std::string stamp_after = LogTimeStamp();
    ASSERT_TRUE(end.exited) << "the crashed child still ran after " << kHangBoundMs << " ms";
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    ASSERT_EQ(WEXITSTATUS(end.status), 128 + SIGSEGV);

    std::vector<std::string> dumps;
    for (const std::string& name : FilesIn(base / "Viewer/Logs"))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0) dumps.push_back(name);
    ASSERT_EQ(dumps.size(), 1u);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(dumps[0], parts, dump_name)) << dumps[0];
    EXPECT_LE(stamp_before, parts[2].str());
    EXPECT_GE(stamp_after, parts[2].str());
    const std::string report = ReadWholeFile(base / ("Viewer/Logs/" + dumps[0]));
    EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("Memory map:"), std::string::npos) << "the report is complete";
    // The report's thread is the one whose log names the dump.
    const std::size_t thread_at = report.find("Thread: ");
    ASSERT_NE(thread_at, std::string::npos);
    const std::string thread_id =
        report.substr(thread_at + 8, report.find('\n', thread_at) - thread_at - 8);
    EXPECT_NE(ReadWholeFile(base / ("Viewer/Logs/" + parts[1].str()))
                  .find("  thread " + thread_id + "\n"),
              std::string::npos)
        << parts[1].str() << " is not the log of thread " << thread_id;
  }
}

// The overflow leaves no stack to handle the fault on: the worker's own alternate stack does it.
// (AddressSanitizer gives threads alternate stacks of its own; ASAN_OPTIONS=use_sigaltstack=0
// shows ours alone.)
TEST(MiniDumper, AStackOverflowOnAWorkerThreadIsReported) {
  TempFolder base;
  const ChildEnd end = RunChild([&] {
    OpenThreadLog("View", base / "Viewer/");
    new MiniDumper(base.Path() + "/");
    CThread::StopOnDestroy<OverflowingWork> worker;
    worker.Start(0);
    for (;;) ::pause();
  });
  ASSERT_TRUE(end.exited);
  ASSERT_TRUE(WIFEXITED(end.status))
      << "ended by signal " << (WIFSIGNALED(end.status) ? WTERMSIG(end.status) : 0);
  EXPECT_EQ(WEXITSTATUS(end.status), 128 + SIGSEGV);
  std::vector<std::string> dumps;
  for (const std::string& name : FilesIn(base / "Viewer/Logs"))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0) dumps.push_back(name);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(ReadWholeFile(base / ("Viewer/Logs/" + dumps[0])).find("Signal: 11 (SIGSEGV)"),
            std::string::npos);
}

}  // namespace
