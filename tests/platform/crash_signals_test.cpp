/*
 * Crashes child processes in several ways and checks, from the parent, the report left behind and
 * the exit status. EXPECT_EXIT runs its block in the child, where the installed handler asks a
 * path function for the report's file name. UseFolder must come before that block, since
 * ReportPath builds the name from g_folder.
 */
#include "platform/CrashSignals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/DeathTestFolder.h"

namespace {
using namespace platform;

// The report path of the crashing child: the folder of the test, then "<n>.txt" where n counts the
// reports begun, so that a second report would show up as a second file.
char g_folder[1024];
// Atomic, since two threads may crash at once. The counting is done in the child, so the parent's
// count stays 0 and each test's first report is 1.txt.
std::atomic<int> g_reports{0};

// snprintf returns the length the whole path needs, so a path cut short gives false: 12 characters
// do not fit a size of 12, as the terminator takes one more.
bool ReportPath(char* buffer, std::size_t size) {
  const int n = ++g_reports;
  return std::snprintf(buffer, size, "%s/%d.txt", g_folder, n) < static_cast<int>(size);
}

// Where the report path function writes; set from the test's folder before the crash.
void UseFolder(const DeathTestFolder& folder) { std::snprintf(g_folder, sizeof g_folder, "%s", folder.Path().c_str()); }

[[noreturn]] void FaultAt16() {
  // Volatile keeps the compiler from reasoning about a constant bad address; 16 is the 0x10 looked
  // for in the report.
  volatile uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
  std::abort();
}

TEST(CrashSignals, AFaultWritesOneReportAndExitsWith128PlusTheSignal) {
  DeathTestFolder folder;
  UseFolder(folder);
  EXPECT_EXIT(
      {
        InstallCrashHandler(ReportPath);
        FaultAt16();
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
  const std::string report = ReadWholeFile(folder / "1.txt");
  EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
  EXPECT_NE(report.find("Address: 0x10\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Thread: "), std::string::npos);
  EXPECT_NE(report.find("Backtrace:\n"), std::string::npos);
  EXPECT_NE(report.find("Memory map:\n"), std::string::npos);
  EXPECT_NE(report.find("[stack]"), std::string::npos) << "the memory map is copied";
}

TEST(CrashSignals, AbortIsReportedToo) {
  DeathTestFolder folder;
  UseFolder(folder);
  EXPECT_EXIT(
      {
        InstallCrashHandler(ReportPath);
        std::abort();
      },
      testing::ExitedWithCode(128 + SIGABRT), "");
  EXPECT_NE(ReadWholeFile(folder / "1.txt").find("Signal: 6 (SIGABRT)"), std::string::npos);
}

TEST(CrashSignals, CrashesOfTwoThreadsAtOnceGiveOneReport) {
  DeathTestFolder folder;
  UseFolder(folder);
  EXPECT_EXIT(
      {
        InstallCrashHandler(ReportPath);
        std::atomic<int> ready{0};
        auto crash = [&] {
          ++ready;
          // Each thread spins until the other has started too, so that the two signals come nearly
          // together.
          while (ready.load() < 2) {
          }
          raise(SIGSEGV);
        };
        std::thread first(crash);
        std::thread second(crash);
        first.join();
        second.join();
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
  EXPECT_TRUE(std::filesystem::exists(folder / "1.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "2.txt"));
}

// A path function that returns false stops only the report: the exit status is still 128 + 8 =
// 136.
TEST(CrashSignals, NoPathMeansNoReportButTheSameExit) {
  DeathTestFolder folder;
  UseFolder(folder);
  EXPECT_EXIT(
      {
        InstallCrashHandler([](char*, std::size_t) { return false; });
        raise(SIGFPE);
      },
      testing::ExitedWithCode(128 + SIGFPE), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
