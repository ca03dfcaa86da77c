// The real program under the test's X server, as the program tests drive it: a run in a temporary
// base folder with its log and window, the agreement accepted, clicks and the end on Shift+Escape.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/Font.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "window_pixels.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
// A bound against a hang, not a speed check: under the sanitizers on a busy two-processor machine
// Accept alone (every scan file read, the atlas inflated) can take over a minute.
constexpr auto kPatience = std::chrono::seconds(180);

class RunningProgram {
 public:
  // `prepare` fills the base folder before the start (the demo data, say); `arguments` follow the
  // program's name on its command line. `launcher`, when given, is a command that ends by
  // executing the program in its own process (env, prlimit), found on the PATH; `program` is the
  // build of the program copied into the base folder.
  explicit RunningProgram(const std::string& config,
                          const std::function<void(const TempFolder&)>& prepare = nullptr,
                          std::vector<std::string> arguments = {}, std::vector<std::string> launcher = {},
                          const std::string& program = VEXA_PROGRAM) {
    std::filesystem::copy_file(program, base_ / "vexa");
    base_.WriteFile("Viewer/config.cfg", config);
    if (prepare) prepare(base_);
    arguments.insert(arguments.begin(), base_ / "vexa");
    arguments.insert(arguments.begin(), launcher.begin(), launcher.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  }
  ~RunningProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The main thread's log so far (a server link's client threads write logs of their own).
  // The main log, followed by any crash report the program wrote, so that a failed check on the
  // log also shows where a crash happened.
  std::string Log() const {
    const std::string folder = base_ / "Viewer/Logs";
    if (!std::filesystem::exists(folder)) return "";
    std::string log, crashes;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".log" && entry.path().filename().string().rfind("View ", 0) == 0)
        log = ReadWholeFile(entry.path());
      else if (entry.path().extension() == ".dmp")
        crashes += "\n--- " + entry.path().filename().string() + "\n" + ReadWholeFile(entry.path());
    }
    return log + crashes;
  }
  bool WaitForLog(const std::string& piece) const {
    const auto deadline = Clock::now() + kPatience;
    while (Log().find(piece) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // How many times the piece stands in the log so far.
  size_t CountInLog(const std::string& piece) const {
    const std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find(piece); at != std::string::npos; at = log.find(piece, at + piece.size())) ++count;
    return count;
  }
  // Waits until the piece stands in the log more than `seen` times.
  bool WaitForLogAgain(const std::string& piece, size_t seen) const {
    const auto deadline = Clock::now() + kPatience;
    while (CountInLog(piece) <= seen) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The window of this process with the program's title; 0 when none appears.
  // The search is asked again when it fails: a window that start-up replaces while the search
  // reads it ends the search with an X error.
  unsigned long FindWindow() const {
    const auto deadline = Clock::now() + kPatience;
    do {
      const platform::ChildResult found = platform::RunChild(
          {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid_), "--name", "^Tarvello Vexa$"});
      if (found.exit_status == 0) return std::stoul(found.output);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return 0;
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
  const TempFolder& Base() const { return base_; }
  // The text of the logs whose names begin with the log name ("Rnnr", "WsCT", ...), oldest first
  // (their names end in the time they were opened).
  std::string ThreadLogs(const std::string& log_name) const {
    const std::string folder = base_ / "Viewer/Logs";
    std::vector<std::string> paths;
    if (std::filesystem::exists(folder))
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(log_name + " ", 0) == 0)
          paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::string text;
    for (const std::string& path : paths) text += ReadWholeFile(path);
    return text;
  }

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

// Window 1024 x 768: the agreement form stands at (256, 192), 512 x 384, laid out with margins 10
// (its text area lays it out again); its buttons are 4 x 3 default line heights, right-aligned 4
// pixels apart under the text area, whose bottom is 4 pixels above them.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFormLeft = 256, kFormTop = 192, kFormWidth = 512, kFormHeight = 384;

struct ButtonCentres {
  int accept_x, decline_x, y;
};

// The default font the program loads (the same lookup on the same machine) gives the line height.
// The agreement form takes the middle half of the window at any size.
ButtonCentres AgreementButtons(int width = kWidth, int height = kHeight) {
  Font font;
  for (const char* family : {"Arial", "Helvetica", "Arial Bold"})
    if (font.Load(10, family, 8, 2)) break;
  const int f = font.LineHeight();
  const int right = width / 4 + width / 2 - 10;
  const int bottom = height / 4 + height / 2 - 10;
  return {right - 4 * f - 4 - 2 * f, right - 2 * f, bottom - 3 * f / 2};
}

// Polls the window until `ready` holds for its pixels (or the patience ends); the last pixels read.
template <typename Ready>
WindowPixels WaitForPixels(unsigned long window, Ready ready) {
  const auto deadline = Clock::now() + kPatience;
  WindowReader reader(window);
  const WindowPixels* pixels = &reader.Read();
  while (!ready(*pixels) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pixels = &reader.Read();
  }
  return *pixels;
}

int AgreementPixels(const WindowPixels& pixels) {
  return CountLitPixels(pixels, kFormLeft, kFormTop, kFormLeft + kFormWidth, kFormTop + kFormHeight);
}

void Click(unsigned long window, int x, int y) {
  platform::RunChild({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                      std::to_string(y), "click", "1"});
}

// The way into a case: the program's window appears, its main loop starts, the agreement is drawn
// and accepted, and the saved scene is loaded. `window` gets the program's window.
void AcceptAgreement(const RunningProgram& program, unsigned long& window, int width = kWidth, int height = kHeight) {
  window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
  WaitForPixels(window, [&](const WindowPixels& p) {
    return CountLitPixels(p, width / 4, height / 4, 3 * width / 4, 3 * height / 4) > 1000;
  });
  Click(window, AgreementButtons(width, height).accept_x, AgreementButtons(width, height).y);
  ASSERT_TRUE(program.WaitForLog("Scene loaded from ")) << program.Log();
}

// Shift and Escape held with the window in front end the run; the program's exit status, -1 when
// it does not end in time.
int EndWithShiftEscape(RunningProgram& program, unsigned long window) {
  platform::RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  platform::RunChild({"xdotool", "keydown", "--window", std::to_string(window), "shift", "Escape"});
  const int status = program.WaitForExit();
  platform::RunChild({"xdotool", "keyup", "Escape", "shift"});
  return status;
}

// The messages of the lines that begin with one of the prefixes, in order.
std::vector<std::string> MessagesStartingWith(const std::string& log, const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(log)) {
    const std::string message = Message(line);
    for (const std::string& prefix : prefixes)
      if (message.rfind(prefix, 0) == 0) found.push_back(message);
  }
  return found;
}
void MoveTo(unsigned long window, int x, int y) {
  platform::RunChild({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
}

// Draws a square with the left button held, as a user would with the area-of-interest tool on the
// demo's slice: presses at the top-left corner (left, top), goes round in steps of 10 pixels and
// lets go where it began. The program merges the motion that waits behind a slow frame, so the
// steps, even the corners, may reach it as one point; and the press adds no point, only the motion
// after it. So before each side it waits until the stroke shows at the corner just reached,
// nudging the pointer 10 pixels back along the side and forth again meanwhile (a point on the side
// changes nothing of the square): every corner then reaches the program as a point of its own
// however slowly the frames come. False, naming the corner, when its stroke does not show within
// the patience.
::testing::AssertionResult DragRoundASquare(unsigned long window, int left, int top, int side) {
  const std::string id = std::to_string(window);
  const auto move = [&](int x, int y) {
    platform::RunChild({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y)});
  };
  // The live stroke's light blue, half over the scan's grey or the lung: blue at least 55 above red
  // and 45 above green (the lung's own blue is 46 and 25 above, its hover highlight and the scan
  // grey).
  const auto stroke_near = [](const WindowPixels& p, int x, int y) {
    int stroke = 0;
    for (int v = y - 3; v <= y + 3; ++v)
      for (int u = x - 3; u <= x + 3; ++u) {
        const uint32_t rgb = p.rgb.empty() ? 0 : p.rgb[static_cast<size_t>(v) * p.width + u];
        const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
        stroke += b - r >= 55 && b - g >= 45;
      }
    return stroke > 3;
  };
  move(left, top);
  platform::RunChild({"xdotool", "mousedown", "1"});
  const int corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int s = 0; s < 4; ++s) {
    const int dx = corners[s + 1][0] - corners[s][0], dy = corners[s + 1][1] - corners[s][1];
    const int x0 = left + corners[s][0] * side, y0 = top + corners[s][1] * side;
    for (int step = 10; step < side; step += 10) move(x0 + dx * step, y0 + dy * step);
    const int x = x0 + dx * side, y = y0 + dy * side;
    move(x, y);
    bool back = false;
    const WindowPixels drawn = WaitForPixels(window, [&](const WindowPixels& p) {
      if (stroke_near(p, x, y)) return true;
      back = !back;
      move(back ? x - 10 * dx : x, back ? y - 10 * dy : y);
      return false;
    });
    if (!stroke_near(drawn, x, y)) {
      platform::RunChild({"xdotool", "mouseup", "1"});
      return ::testing::AssertionFailure() << "the stroke did not reach corner " << s + 1 << " at " << x << ", " << y;
    }
  }
  platform::RunChild({"xdotool", "mouseup", "1"});
  return ::testing::AssertionSuccess();
}
}  // namespace
