// The real program, copied into a temporary base folder and started under the test's X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "window_pixels.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);

class RunningProgram {
 public:
  explicit RunningProgram(const std::string& config) {
    std::filesystem::copy_file(VEXA_PROGRAM, base_ / "vexa");
    base_.WriteFile("Viewer/config.cfg", config);
    const std::string program = base_ / "vexa";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  ~RunningProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The program's log so far.
  std::string Log() const {
    const std::string folder = base_ / "Viewer/Logs";
    if (!std::filesystem::exists(folder)) return "";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".log") return ReadWholeFile(entry.path());
    return "";
  }
  bool WaitForLog(const std::string& piece) const {
    const auto deadline = Clock::now() + kPatience;
    while (Log().find(piece) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The window of this process with the program's title; 0 when none appears.
  unsigned long FindWindow() const {
    const platform::ChildResult found = platform::RunChild(
        {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid_), "--name", "^Tarvello Vexa$"});
    return found.exit_status == 0 ? std::stoul(found.output) : 0;
  }
  // Waits for the end of the process; its exit status, or -1 when it does not end in time.
  int WaitForExit() {
    const auto deadline = Clock::now() + kPatience;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t Pid() const { return pid_; }

 private:
  TempFolder base_;
  pid_t pid_ = 0;
  bool exited_ = false;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The message of a log line: what follows the time and the indentation.
std::string Message(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ', 19);
  return start == std::string::npos ? "" : line.substr(start);
}

void ExpectEndsWithMainLoopAndGoodbye(const std::string& log) {
  const std::vector<std::string> lines = Lines(log);
  ASSERT_GE(lines.size(), 2u) << log;
  EXPECT_EQ(Message(lines[lines.size() - 2]), "MAIN LOOP") << log;
  EXPECT_EQ(Message(lines.back()), "Goodbye. LogOffQuit=0") << log;
  int loops = 0;
  for (const std::string& line : lines) loops += Message(line) == "MAIN LOOP";
  EXPECT_EQ(loops, 2) << "begin and end";
}

TEST(Program, StartsLogsInOrderShowsTheBackgroundAndEndsOnShiftEscape) {
  RunningProgram program("1024\n768\n");
  const unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();

  const std::string log = program.Log();
  std::size_t at = 0;
  for (const char* piece : {"Version: ", "Current Working Directory: ", "Endianness: Little", "Executable: ",
                            "Current User: ", "Program Start (Width=1024, Height=768)", "OpenGL Version 1.2: ",
                            "OpenGL Version 4.3: ", "MAIN LOOP"}) {
    const std::size_t found = log.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " after " << at << "\n" << log;
    at = found;
  }

  // The window's client area has the configured size and shows the background colour (black).
  const WindowPixels pixels = ReadWindowPixels(window);
  EXPECT_EQ(pixels.width, 1024);
  EXPECT_EQ(pixels.height, 768);
  ASSERT_FALSE(pixels.rgb.empty());
  int other = 0;
  for (const uint32_t rgb : pixels.rgb) other += rgb != 0;
  EXPECT_EQ(other, 0) << "pixels that are not the black background";

  // Shift and Escape held with the window in front end the run.
  platform::RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  platform::RunChild({"xdotool", "keydown", "--window", std::to_string(window), "shift", "Escape"});
  const int status = program.WaitForExit();
  platform::RunChild({"xdotool", "keyup", "Escape", "shift"});
  EXPECT_EQ(status, 0) << program.Log();
  ExpectEndsWithMainLoopAndGoodbye(program.Log());
}

TEST(Program, EndsCleanlyOnSigtermAndSighup) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    RunningProgram program("800\n600\n");
    ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
    kill(program.Pid(), signal_number);
    EXPECT_EQ(program.WaitForExit(), 0) << signal_number << "\n" << program.Log();
    ExpectEndsWithMainLoopAndGoodbye(program.Log());
  }
}

}  // namespace
