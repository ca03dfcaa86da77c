/*
 * Starts programs with posix_spawnp, their standard input taken from /dev/null. RunChild collects
 * standard output through a pipe until it closes and then waits for the exit status;
 * StartDetachedChild leaves the waiting to a background thread.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <thread>

#include "platform/CrashSignals.h"
#include "platform/SpawnAttributes.h"

extern char** environ;

namespace platform {
namespace {
// The pointers refer into argv's strings, so argv must outlive the result and stay unchanged.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv) {
  ChildResult result;
  if (argv.empty()) return result;
  int pipe_ends[2];
  // Close-on-exec keeps both pipe ends out of the child's program; the dup2 copy on standard
  // output lacks the flag and survives. The parent must also close its own write end, or the read
  // loop would never see the end.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  SpawnAttributes attributes;
  std::vector<char*> arguments = ArgumentPointers(argv);
  pid_t pid = 0;
  // The error number is the return value; errno is not used.
  const int failed = ::posix_spawnp(&pid, arguments[0], &actions, attributes.get(), arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (failed != 0) {
    ::close(pipe_ends[0]);
    result.start_error = failed;
    return result;
  }
  char buffer[4096];
  for (;;) {
    // Output is drained before the wait, since a child that fills the pipe would block and never
    // exit.
    const ssize_t count = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (count > 0) result.output.append(buffer, static_cast<std::size_t>(count));
    else if (count == 0 || errno != EINTR) break;
  }
  ::close(pipe_ends[0]);
  result.exit_status = WaitForChildExit(pid);
  // posix_spawnp reports a missing program through the child on some C libraries.
  result.started = result.exit_status != 127;
  if (!result.started) result.start_error = ENOENT;
  return result;
}

bool StartDetachedChild(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  SpawnAttributes attributes;
  std::vector<char*> arguments = ArgumentPointers(argv);
  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, arguments[0], &actions, attributes.get(), arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  try {
    // The pid is captured by value because this function returns before the thread finishes.
    std::thread([pid] {
      PrepareThreadForCrashReports();
      WaitForChildExit(pid);
    }).detach();
  } catch (const std::exception&) {
    // Started all the same; with no thread to wait for it, its end is collected when the program ends.
  }
  return true;
}

}  // namespace platform
