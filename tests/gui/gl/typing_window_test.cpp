// The typing window (tests/gui/typing_window) run as its own process under the test's X server:
// text typed with xdotool reaches its focused text box through the program's window procedure,
// and Ctrl+A, Ctrl+C put the text on the X clipboard, where xclip reads it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/ChildProcess.h"
#include "platform/Clock.h"

extern char** environ;

namespace typing_window_test {

namespace {

constexpr int64_t kPatienceMs = 30000;

class TypingWindow {
 public:
  TypingWindow() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(VEXA_TYPING_WINDOW), nullptr};
    if (posix_spawn(&pid_, VEXA_TYPING_WINDOW, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = out[0];
  }
  ~TypingWindow() {
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  TypingWindow(const TypingWindow&) = delete;
  TypingWindow& operator=(const TypingWindow&) = delete;

  bool Started() const { return pid_ > 0; }
  // Its visible window; "" when none appears.
  std::string FindWindow() const {
    const platform::ChildResult found = platform::RunChild(
        {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid_), "--name", "^Typing Test$"});
    return found.exit_status == 0 ? found.output.substr(0, found.output.find('\n')) : "";
  }
  // Asks the window to close (SIGTERM is a close request) and returns what it printed: the text.
  std::string Close() {
    kill(pid_, SIGTERM);
    std::string printed;
    const int64_t deadline = platform::MonotonicMilliseconds() + kPatienceMs;
    for (bool open = true; open && platform::MonotonicMilliseconds() < deadline;) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n > 0) printed.append(buffer, static_cast<size_t>(n));
      open = n > 0;
    }
    int status = -1;
    if (waitpid(pid_, &status, 0) == pid_) exited_ = true;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return printed;
  }
  int ExitStatus() const { return exit_status_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  int exit_status_ = -1;
};

std::string ReadXClipboard() {
  return platform::RunChild({"xclip", "-o", "-selection", "clipboard"}).output;
}

TEST(TypingWindow, TypedTextReachesTheXClipboardThroughCtrlAAndCtrlC) {
  TypingWindow program;
  ASSERT_TRUE(program.Started());
  const std::string window = program.FindWindow();
  ASSERT_FALSE(window.empty()) << "the window did not appear";

  platform::RunChild({"xdotool", "windowfocus", "--sync", window});
  // Keys typed while the window is still taking the focus can be lost by the X server; Ctrl+A
  // first makes a new attempt replace whatever the last one left, so a retry starts clean.
  std::string clipboard;
  for (int attempt = 0; attempt < 3 && clipboard != "Hello, Vexa 42"; ++attempt) {
    platform::RunChild({"xdotool", "key", "--delay", "20", "ctrl+a"});
    platform::RunChild({"xdotool", "type", "--delay", "20", "Hello, Vexa 42"});
    platform::RunChild({"xdotool", "key", "--delay", "20", "ctrl+a", "ctrl+c"});
    // The window handles the keys at its own pace: ask until the clipboard holds the text.
    const int64_t deadline = platform::MonotonicMilliseconds() + kPatienceMs / 3;
    while (clipboard != "Hello, Vexa 42" && platform::MonotonicMilliseconds() < deadline)
      clipboard = ReadXClipboard();
  }
  EXPECT_EQ(clipboard, "Hello, Vexa 42");

  EXPECT_EQ(program.Close(), "Hello, Vexa 42\n");
  EXPECT_EQ(program.ExitStatus(), 0);
}

}  // namespace

}  // namespace typing_window_test
