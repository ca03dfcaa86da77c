// Test helper: the demo link server's program (vexa-linkserver) as a child process of the test,
// under a descriptor limit of its own, so that its descriptors can run out while the test's do
// not, and its resident memory and open descriptors read from /proc apart from the test's, and its
// standard output after the line that says its port.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class LinkServerProcess {
 public:
  // Starts it with the arguments after "--port 0" and waits up to 20 s for its
  // "Listening on 127.0.0.1:PORT".
  LinkServerProcess(const std::vector<std::string>& arguments, rlim_t descriptorLimit) {
    std::vector<std::string> words = {VEXA_LINKSERVER, "--port", "0"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    const rlimit limit{descriptorLimit, descriptorLimit};
    pid_ = fork();
    if (pid_ == 0) {  // only async-signal-safe calls until exec
      dup2(out[1], STDOUT_FILENO);
      closefrom(STDERR_FILENO + 1);  // the test's own descriptors would count against its limit
      setrlimit(RLIMIT_NOFILE, &limit);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
    port_ = ReadPort();
  }
  ~LinkServerProcess() {
    if (out_ >= 0) close(out_);
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  LinkServerProcess(const LinkServerProcess&) = delete;
  LinkServerProcess& operator=(const LinkServerProcess&) = delete;

  // 0 when it did not start listening.
  uint16_t Port() const { return port_; }

  // Its resident memory (VmRSS) in bytes.
  int64_t ResidentBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return 0;
  }

  // What it printed after its port so far.
  std::string Output() {
    pollfd ready{out_, POLLIN, 0};
    char piece[4096];
    while (out_ >= 0 && poll(&ready, 1, 0) > 0) {
      const ssize_t got = read(out_, piece, sizeof piece);
      if (got <= 0) break;
      output_.append(piece, static_cast<std::size_t>(got));
    }
    return output_;
  }

  int OpenDescriptors() const {
    std::error_code error;
    int count = 0;
    const std::string folder = "/proc/" + std::to_string(pid_) + "/fd";
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
      ++count;
    return count;
  }

 private:
  uint16_t ReadPort() {
    const std::string said = "Listening on 127.0.0.1:";
    const int from = out_;
    std::string& line = output_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{from, POLLIN, 0};
      if (poll(&ready, 1, 1000) <= 0) continue;
      char piece[256];
      const ssize_t got = read(from, piece, sizeof piece);
      if (got <= 0) return 0;
      line.append(piece, static_cast<std::size_t>(got));
    }
    if (line.rfind(said, 0) != 0) return 0;
    const uint16_t port = static_cast<uint16_t>(std::atoi(line.c_str() + said.size()));
    line.erase(0, line.find('\n') + 1);
    return port;
  }

  pid_t pid_ = -1;
  int out_ = -1;        // its standard output
  std::string output_;  // read from it, past the port's line
  uint16_t port_ = 0;
};
