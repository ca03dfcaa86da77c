// The log registry is process-wide and never shrinks. So each case here either runs on a thread
// of its own that opens its own log (and is the only writer of that file), or, when it needs a
// registry in a known state, runs in a fresh child process.
#include "core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "support/TempFolder.h"

namespace {
const char kTimePattern[] = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}";

void RunOnNewThread(const std::function<void()>& work) {
  std::thread thread(work);
  thread.join();
}

std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines = Split(ReadWholeFile(path), '\n');
  return lines;
}

// A line without its time: what follows the 19 characters of "YYYY-MM-DD HH:MM:SS".
std::string AfterTime(const std::string& line) { return line.size() < 19 ? "<short line>" + line : line.substr(19); }

// Runs the scenario in a fresh process whose log registry is empty. The scenario returns "" when
// everything was as expected, else a description of what was not.
void ExpectInFreshProcess(const std::function<std::string()>& scenario) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string failure = scenario();
        std::fputs(failure.c_str(), stderr);
        std::exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

std::string Mismatch(const std::string& what, const std::string& got, const std::string& expected) {
  return what + ": got '" + got + "', expected '" + expected + "'\n";
}
}  // namespace

TEST(Log, FileNameAndLineFormat) {
  TempFolder folder;
  RunOnNewThread([&] {
    const std::string stamp_before = LogTimeStamp();
    const std::string time_before = FormatTime("%Y-%m-%d %H:%M:%S", Now64());
    OpenThreadLog("Test", folder / "Viewer/");
    const std::string path = CurrentLogFilePath();
    char signal_safe_stamp[16];
    SignalSafeLogTimeStamp(signal_safe_stamp);
    const std::string stamp_after = LogTimeStamp();

    ASSERT_TRUE(std::regex_match(path, std::regex(folder / "Viewer/Logs/Test \\d{8} \\d{6}\\.log"))) << path;
    const std::string stamp = path.substr(path.size() - 19, 15);
    EXPECT_LE(stamp_before, stamp);
    EXPECT_GE(stamp_after, stamp);
    EXPECT_LE(stamp_before, signal_safe_stamp);
    EXPECT_GE(stamp_after, signal_safe_stamp);
    EXPECT_EQ(SignalSafeLogFileName(), FileNameOf(path));
    EXPECT_TRUE(IsCurrentLogFile(path));
    EXPECT_FALSE(IsCurrentLogFile(path + " "));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Viewer/Logs"));
    EXPECT_FALSE(std::filesystem::exists(path));  // the first line creates the file

    struct Case {
      std::function<void()> write;
      std::string expected;  // the line after its time
    } cases[] = {
        {[] { Log("plain"); }, "  plain"},
        {[] { LogTagged("Tag::Method", "tagged"); }, " Tag::Method tagged"},
        {[] { LogTagged("", "empty tag"); }, "  empty tag"},
        {[] { LogTaggedText("T", nullptr); }, " T "},
        {[] { LogTaggedText("T", "c string"); }, " T c string"},
        {[] { Log("one\ntwo\n"); }, "  one two "},
        {[] { Log("keeps\rreturn"); }, "  keeps\rreturn"},
        {[] { LOG_FAILURE("File::Get", "BufferEndOfBuffer"); }, "  * " + IntToString(__LINE__) + "|File::Get BufferEndOfBuffer"},
    };
    for (const Case& c : cases) c.write();
    const std::string time_after = FormatTime("%Y-%m-%d %H:%M:%S", Now64());

    const std::vector<std::string> lines = LinesOf(path);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(std::regex_search(lines[i], std::regex(std::string("^") + kTimePattern)));
      const std::string time = lines[i].substr(0, 19);  // UTC, so between the two readings
      EXPECT_LE(time_before, time);
      EXPECT_GE(time_after, time);
      EXPECT_EQ(AfterTime(lines[i]), cases[i].expected);
    }
  });
}

TEST(Log, BeginAndEndIndent) {
  TempFolder folder;
  RunOnNewThread([&] {
    OpenThreadLog("Indt", folder / "Viewer/");
    LogEnd("end at depth 0 stays at 0");
    LogBegin("A");
    Log("B");
    LogTagged("Tag", "tagged at depth 1");
    LogBegin("C");
    Log("D");
    LogEnd("E");
    LogEnd("F");
    Log("G");
    const std::vector<std::string> expected = {
        "  end at depth 0 stays at 0", "  A", "    B", " Tag   tagged at depth 1", "    C", "      D", "    E",
        "  F", "  G"};
    std::vector<std::string> got;
    for (const std::string& line : LinesOf(CurrentLogFilePath())) got.push_back(AfterTime(line));
    EXPECT_EQ(got, expected);
  });
}

TEST(Log, SecondOpenKeepsTheFirstFileButMakesItsFolder) {
  TempFolder folder;
  RunOnNewThread([&] {
    OpenThreadLog("Frst", folder / "one/");
    const std::string first = CurrentLogFilePath();
    OpenThreadLog("Scnd", folder / "two/");
    EXPECT_EQ(CurrentLogFilePath(), first);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "two/Logs"));
    Log("still the first");
    EXPECT_EQ(LinesOf(first).size(), 1u);
  });
}

TEST(Log, EachThreadSeesItsOwnFile) {
  TempFolder folder;
  std::string first_path, second_path;
  bool second_sees_first = true;
  RunOnNewThread([&] {
    OpenThreadLog("Thr1", folder / "a/");
    first_path = CurrentLogFilePath();
    RunOnNewThread([&] {
      OpenThreadLog("Thr2", folder / "b/");
      second_path = CurrentLogFilePath();
      second_sees_first = IsCurrentLogFile(first_path);
      Log("second");
    });
    Log("first");
  });
  EXPECT_NE(first_path, second_path);
  EXPECT_FALSE(second_sees_first);
  EXPECT_EQ(AfterTime(LinesOf(first_path).at(0)), "  first");
  EXPECT_EQ(AfterTime(LinesOf(second_path).at(0)), "  second");
}

// A line whose file could not be opened (its folder gone, or the process out of descriptors) was
// lost, and a line written late bore the time it was written. Now such a line is held and written,
// with the time it was logged, before the next line that can be; past the bound of lines held the
// rest are counted, and the count is written; a line logged late bears the time it names.
TEST(Log, LinesThatCannotBeWrittenAreHeldWithTheirTimeUntilTheirFileOpens) {
  TempFolder folder;
  RunOnNewThread([&] {
    OpenThreadLog("Held", folder / "Viewer/");
    std::filesystem::remove_all(folder / "Viewer");
    const int64_t logged_at = Now64();
    Log("held");  // no file, no crash
    EXPECT_FALSE(std::filesystem::exists(folder / "Viewer"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a line written now bears a later time
    CreateDirectoryPath(CurrentLogFilePath());
    WriteHeldLogLines();
    Log("kept");
    LogAt(logged_at - 30, "logged late");
    std::vector<std::string> lines = LinesOf(CurrentLogFilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(AfterTime(lines[0]), "  held");
    EXPECT_LE(lines[0].substr(0, 19), FormatTime("%Y-%m-%d %H:%M:%S", logged_at + 1)) << "the time it was logged";
    EXPECT_LT(lines[0].substr(0, 19), lines[1].substr(0, 19));
    EXPECT_EQ(AfterTime(lines[1]), "  kept");
    EXPECT_EQ(lines[2], FormatTime("%Y-%m-%d %H:%M:%S", logged_at - 30) + "  logged late");
  });
}

// Lines held for a file out of reach hold up no other file's, and past the bound of lines held
// the rest are counted and the count is written.
TEST(LogFreshProcess, AFileOutOfReachHoldsUpNoOtherAndItsLinesAreBounded) {
  TempFolder folder;
  ExpectInFreshProcess([&] {
    std::string failure;
    std::string lost_path;
    RunOnNewThread([&] {
      OpenThreadLog("Lost", folder / "Lost/");
      lost_path = CurrentLogFilePath();
      std::filesystem::remove_all(folder / "Lost");
      Log("never written");
    });
    RunOnNewThread([&] {
      OpenThreadLog("Held", folder / "Viewer/");
      Log("written beside a file out of reach");
      if (LinesOf(CurrentLogFilePath()).size() != 1) failure += "a file out of reach held up another\n";
      std::filesystem::remove_all(folder / "Viewer");
      const std::string long_message(64 * 1024, 'x');
      const std::size_t held = (kMostHeldLogBytes - 64) / (long_message.size() + 22);  // with time, blanks, line end
      for (std::size_t i = 0; i < held + 2; ++i) Log(long_message);
      CreateDirectoryPath(CurrentLogFilePath());
      Log("after");
      const std::vector<std::string> lines = LinesOf(CurrentLogFilePath());  // a new file: the old one went
      if (lines.size() != held + 2) return void(failure += Mismatch("lines", std::to_string(lines.size()), std::to_string(held + 2)));
      if (AfterTime(lines[held - 1]) != "  " + long_message) failure += "the last line held is not written\n";
      const std::string count = "  2 log lines were lost: their file could not be opened while more waited";
      if (AfterTime(lines[held]) != count) failure += Mismatch("count", AfterTime(lines[held]), count);
      if (AfterTime(lines[held + 1]) != "  after") failure += Mismatch("last", AfterTime(lines[held + 1]), "  after");
    });
    if (std::filesystem::exists(lost_path)) failure += "a file out of reach was written\n";
    return failure;
  });
}

TEST(LogFreshProcess, NothingIsWrittenBeforeTheFirstOpen) {
  ExpectInFreshProcess([] {
    std::string failure;
    if (CurrentLoggerFile() != nullptr) failure += "a file before any open\n";
    if (CurrentLogFilePath() != "") failure += Mismatch("path", CurrentLogFilePath(), "");
    if (IsCurrentLogFile("")) failure += "IsCurrentLogFile(\"\") is true\n";
    if (std::string(SignalSafeLogFileName()) != "")
      failure += Mismatch("signal-safe name", SignalSafeLogFileName(), "");
    LogBegin("before");  // writes nowhere and moves no depth
    Log("before");
    TempFolder folder;
    OpenThreadLog("View", folder / "Viewer/");
    if (std::filesystem::exists(CurrentLogFilePath())) failure += "earlier lines reached the new file\n";
    if (SignalSafeLogFileName() != FileNameOf(CurrentLogFilePath()))
      failure +=
          Mismatch("signal-safe name", SignalSafeLogFileName(), FileNameOf(CurrentLogFilePath()));
    Log("after");
    const std::vector<std::string> lines = LinesOf(CurrentLogFilePath());
    if (lines.size() != 1 || AfterTime(lines[0]) != "  after")
      failure += Mismatch("file", ReadWholeFile(CurrentLogFilePath()), "<time>  after");
    return failure;
  });
}

// A thread that never opened a log writes into the file of the lowest registered thread id and
// moves that file's indentation.
TEST(LogFreshProcess, ThreadWithoutFileBorrowsTheLowestId) {
  ExpectInFreshProcess([] {
    TempFolder folder;
    OpenThreadLog("View", folder / "main/");
    const LoggerFile* main_file = CurrentLoggerFile();
    const LoggerFile* worker_file = nullptr;
    std::string worker_signal_safe_name;
    RunOnNewThread([&] {
      OpenThreadLog("WsCT", folder / "worker/");
      worker_file = CurrentLoggerFile();
      worker_signal_safe_name = SignalSafeLogFileName();
    });
    const LoggerFile* lowest = main_file->thread_id < worker_file->thread_id ? main_file : worker_file;
    const LoggerFile* other = lowest == main_file ? worker_file : main_file;

    const LoggerFile* borrowed = nullptr;
    std::string borrowed_signal_safe_name;
    RunOnNewThread([&] {
      borrowed = CurrentLoggerFile();
      borrowed_signal_safe_name = SignalSafeLogFileName();
      LogBegin("borrowed begin");
      Log("borrowed inside");
    });
    if (borrowed != lowest) return std::string("the unregistered thread did not borrow the lowest id\n");
    // The indentation belongs to the file, whoever writes into it next.
    RunOnNewThread([] { Log("next inside"); });
    std::string failure;
    if (worker_signal_safe_name != FileNameOf(worker_file->path))
      failure += Mismatch("worker's signal-safe name", worker_signal_safe_name,
                          FileNameOf(worker_file->path));
    if (borrowed_signal_safe_name != FileNameOf(lowest->path))
      failure += Mismatch("borrowed signal-safe name", borrowed_signal_safe_name,
                          FileNameOf(lowest->path));
    const std::vector<std::string> lines = LinesOf(lowest->path);
    const std::vector<std::string> expected = {
        "  borrowed begin", "    borrowed inside", "    next inside"};
    std::vector<std::string> got;
    for (const std::string& line : lines) got.push_back(AfterTime(line));
    if (got != expected) failure += Mismatch("lowest file", ReadWholeFile(lowest->path), "the three lines");
    if (std::filesystem::exists(other->path)) failure += "the other file was written\n";
    return failure;
  });
}

// Lines of different threads never interleave: 8 threads x 500 lines give 4000 whole lines.
TEST(LogFreshProcess, ConcurrentWritersGiveWholeLines) {
  ExpectInFreshProcess([] {
    TempFolder folder;
    OpenThreadLog("View", folder / "Viewer/");
    const std::string payload(200, 'p');
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
      writers.emplace_back([t, &payload] {
        for (int n = 0; n < 500; ++n) LogTagged("W" + IntToString(t), IntToString(n) + " " + payload);
      });
    for (auto& w : writers) w.join();

    const std::vector<std::string> lines = LinesOf(CurrentLogFilePath());
    if (lines.size() != 4000) return "line count " + IntToString(static_cast<int32_t>(lines.size())) + "\n";
    const std::regex whole(std::string("^") + kTimePattern + " W([0-7]) (\\d+) p{200}$");
    std::vector<int> next(8, 0);  // each writer's lines stay in its own order
    for (const std::string& line : lines) {
      std::smatch match;
      if (!std::regex_match(line, match, whole)) return "broken line: " + line + "\n";
      int& expected = next[std::stoi(match[1])];
      if (std::stoi(match[2]) != expected++) return "out of order: " + line + "\n";
    }
    return std::string();
  });
}
