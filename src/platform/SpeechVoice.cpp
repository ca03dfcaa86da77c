#include "platform/SpeechVoice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "platform/CrashSignals.h"
#include "platform/SpawnAttributes.h"

extern char** environ;

namespace platform {
namespace {
// A started utterance: the engine's process, the pipe its text goes into and, when its samples are
// wanted, the pipe they come out of.
struct Utterance {
  pid_t pid = 0;
  int text = -1;
  int samples = -1;
};

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

// Starts the engine for one text: English, UTF-8 read whole from standard input, played, or with
// `samples` written to standard output as WAV. 0, or the system's error code.
int StartUtterance(bool samples, Utterance& started) {
  int text[2];
  int wave[2] = {-1, -1};
  if (::pipe2(text, O_CLOEXEC) != 0) return errno;
  if (samples && ::pipe2(wave, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(text[0]);
    ::close(text[1]);
    return error;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, text[0], STDIN_FILENO);
  if (samples)
    posix_spawn_file_actions_adddup2(&actions, wave[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Its complaints about a missing sound device would fill the terminal at every utterance.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const SpawnAttributes attributes;
  char* argv[] = {const_cast<char*>("espeak-ng"), const_cast<char*>("-v"), const_cast<char*>("en"),
                  const_cast<char*>("-b"),        const_cast<char*>("1"),  const_cast<char*>("--stdin"),
                  samples ? const_cast<char*>("--stdout") : nullptr, nullptr};
  const int failed = ::posix_spawnp(&started.pid, argv[0], &actions, attributes.get(), argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(text[0]);
  if (samples) ::close(wave[1]);
  if (failed != 0) {
    ::close(text[1]);
    if (samples) ::close(wave[0]);
    return failed;
  }
  started.text = text[1];
  started.samples = wave[0];
  return 0;
}

// Writes the text and closes the pipe, so that the engine reads to its end. An engine that has
// already ended takes no more; the caller's thread must have SIGPIPE blocked.
void SendText(Utterance& utterance, const std::string& utf8) {
  std::size_t sent = 0;
  while (sent < utf8.size()) {
    const ssize_t count = ::write(utterance.text, utf8.data() + sent, utf8.size() - sent);
    if (count > 0)
      sent += static_cast<std::size_t>(count);
    else if (count < 0 && errno != EINTR)
      break;
  }
  CloseIfOpen(utterance.text);
}


void BlockBrokenPipes() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// One utterance at a time: Speak hands the text to the voice's thread, which starts the engine,
// waits for its end and reaps it. Cutting off kills the engine's process while it is not reaped,
// so the signal can never reach a process that took over its id.
class HelperVoice final : public SpeechVoice {
 public:
  explicit HelperVoice(SpeechFailure failed) : failed_(std::move(failed)) {}
  ~HelperVoice() override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      closing_ = true;
      has_text_ = false;
      EndCurrentLocked();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Speak(const std::string& utf8) override {
    std::unique_lock<std::mutex> hold(mutex_);
    if (off_) return;
    EndCurrentLocked();
    if (utf8.empty()) {
      has_text_ = false;
      return;
    }
    text_ = utf8;
    has_text_ = true;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Work(); });
      } catch (const std::exception& failure) {
        hold.unlock();
        TurnOff(std::string("no thread can be started for it (") + failure.what() + ")");
        return;
      }
    }
    hold.unlock();
    changed_.notify_all();
  }

  void Stop() override {
    std::lock_guard<std::mutex> hold(mutex_);
    has_text_ = false;
    EndCurrentLocked();
  }

 private:
  void EndCurrentLocked() {
    if (current_ != 0) ::kill(current_, SIGKILL);
    cut_off_ = current_ != 0;
  }

  void TurnOff(const std::string& reason) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (off_) return;
      off_ = true;
      has_text_ = false;
    }
    if (failed_) failed_(reason);
  }

  void Work() {
    PrepareThreadForCrashReports();
    BlockBrokenPipes();
    try {
      SpeakEachText();
    } catch (const std::bad_alloc&) {
      // The reason was made beforehand; what the callback makes of it may find no memory either.
      try {
        TurnOff(out_of_memory_);
      } catch (const std::bad_alloc&) {
      }
    }
  }

  void SpeakEachText() {
    for (;;) {
      std::string text;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return closing_ || off_ || has_text_; });
        if (closing_ || off_) return;
        text.swap(text_);
        has_text_ = false;
      }
      if (!SpeakAndWait(text)) return;
    }
  }

  // False once speech is off.
  bool SpeakAndWait(const std::string& text) {
    Utterance utterance;
    const int error = StartUtterance(false, utterance);
    if (error != 0) {
      TurnOff(std::string("the speech program espeak-ng could not be started (") + std::strerror(error) + ")");
      return false;
    }
    {
      std::lock_guard<std::mutex> hold(mutex_);
      current_ = utterance.pid;
      cut_off_ = false;
      if (closing_ || has_text_) EndCurrentLocked();  // cut off before it began
    }
    SendText(utterance, text);
    // Waits without reaping, so that the process keeps its id while a cut-off may still kill it.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(utterance.pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    bool cut_off = false;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      current_ = 0;
      cut_off = cut_off_;
    }
    const int status = WaitForChildExit(utterance.pid);
    if (status != 0 && !cut_off) {
      TurnOff("the speech program espeak-ng ended with status " + std::to_string(status));
      return false;
    }
    return true;
  }

  const SpeechFailure failed_;
  const std::string out_of_memory_ = "memory ran out on the voice's thread";
  std::mutex mutex_;  // guards all below but thread_, which belongs to the main thread
  std::condition_variable changed_;
  std::string text_;
  bool has_text_ = false;
  bool closing_ = false;
  bool off_ = false;
  pid_t current_ = 0;  // the engine speaking now, not reaped yet; 0 when none
  bool cut_off_ = false;
  std::thread thread_;
};

// The samples of a WAV stream as the engine writes it to a pipe: the 44-byte header of one
// 16-bit mono channel (the rate at byte 24), then the samples to the end of the stream.
std::vector<int16_t> ReadWave(int from, int* sample_rate) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(from, buffer, sizeof buffer);
    if (count > 0)
      bytes.append(buffer, static_cast<std::size_t>(count));
    else if (count == 0 || errno != EINTR)
      break;
  }
  constexpr std::size_t kHeader = 44;
  if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0) return {};
  uint32_t rate = 0;
  std::memcpy(&rate, bytes.data() + 24, sizeof rate);
  if (sample_rate != nullptr) *sample_rate = static_cast<int>(rate);
  std::vector<int16_t> samples((bytes.size() - kHeader) / 2);
  std::memcpy(samples.data(), bytes.data() + kHeader, samples.size() * 2);
  return samples;
}
}  // namespace

std::unique_ptr<SpeechVoice> CreateSystemVoice(SpeechFailure failed) {
  return std::make_unique<HelperVoice>(std::move(failed));
}

std::vector<int16_t> SynthesizeSpeechSamples(const std::string& utf8, int* sample_rate) {
  Utterance utterance;
  if (StartUtterance(true, utterance) != 0) return {};
  // The text is far smaller than a pipe holds, so writing it all before reading cannot wait on
  // the engine's output.
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  SendText(utterance, utf8);
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE)) {  // the engine ended early: the signal is taken, not delivered
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  std::vector<int16_t> samples = ReadWave(utterance.samples, sample_rate);
  CloseIfOpen(utterance.samples);
  if (WaitForChildExit(utterance.pid) != 0) return {};
  return samples;
}

}  // namespace platform
