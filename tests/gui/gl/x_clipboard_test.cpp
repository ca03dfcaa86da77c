// The real X clipboard, read and written by xclip while this process serves its own selection:
// Latin-1 text leaves as UTF-8 with CR LF line ends and comes back as the same bytes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gui/Clipboard.h"
#include "platform/Clock.h"
#include "support/GLTestFixture.h"

extern char** environ;

namespace x_clipboard_test {

namespace {

constexpr int64_t kPatienceMs = 10000;

// One xclip run. Our own selection is only handed out while SDL's events are pumped, so every
// wait below keeps pumping them.
class Xclip {
 public:
  explicit Xclip(const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    std::vector<std::string> all = {"xclip", "-selection", "clipboard"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Xclip() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !Finished()) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  void Write(const std::string& bytes) {
    ASSERT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(input_);
    input_ = -1;
  }
  // Everything xclip writes until it closes its output, which it does by ending.
  std::string ReadAll() {
    std::string text;
    const int64_t deadline = platform::MonotonicMilliseconds() + kPatienceMs;
    while (!closed_ && platform::MonotonicMilliseconds() < deadline) ReadSome(text);
    return text;
  }
  // Serves the clipboard for at most 10 ms, or until xclip writes or ends.
  void Serve() {
    std::string ignored;
    ReadSome(ignored);
  }
  // Waits, serving the clipboard, until xclip has ended.
  bool WaitForExit() {
    ReadAll();
    if (!closed_) return false;
    exited_ = waitpid(pid_, nullptr, 0) == pid_;
    return exited_;
  }

 private:
  void ReadSome(std::string& text) {
    SDL_PumpEvents();  // also sends what SDL has queued for the X server
    pollfd ready{output_, POLLIN, 0};
    if (closed_ || poll(&ready, 1, 10) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else {
      closed_ = true;
    }
  }
  bool Finished() {
    if (!exited_) exited_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
    return exited_;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool closed_ = false;
  bool exited_ = false;
};

class XClipboard : public GLTestFixture {};  // the fixture brings up SDL's video and the X display

TEST_F(XClipboard, Latin1TextRoundTripsThroughOtherPrograms) {
  CopyTextToClipboard("Gr\xFC\xDF" "e\ncaf\xE9 \x80");
  Xclip reader({"-o"});
  ASSERT_TRUE(reader.Started()) << "xclip is missing";
  EXPECT_EQ(reader.ReadAll(), "Gr\xC3\xBC\xC3\x9F" "e\r\ncaf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_TRUE(reader.WaitForExit());

  Xclip writer({"-i", "-quiet"});  // stays in the foreground, serving until it loses the selection
  ASSERT_TRUE(writer.Started());
  writer.Write("na\xC3\xAFve\r\n\xC3\xBC" "ber");
  const std::string expected = "na\xEFve\n\xFC" "ber";
  std::string pasted;
  const int64_t deadline = platform::MonotonicMilliseconds() + kPatienceMs;
  while (pasted != expected && platform::MonotonicMilliseconds() < deadline) {
    writer.Serve();
    pasted = PasteTextFromClipboard();  // our own text until xclip owns the selection
  }
  EXPECT_EQ(pasted, expected);

  CopyTextToClipboard("");  // taking the selection back (even for no text) ends xclip
  EXPECT_TRUE(writer.WaitForExit());
}

}  // namespace

}  // namespace x_clipboard_test
