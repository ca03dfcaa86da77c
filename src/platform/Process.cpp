/*
 * Answers questions about the running process from system calls and /proc, and writes debugger
 * text to standard error.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

int32_t CurrentThreadId() { return static_cast<int32_t>(::syscall(SYS_gettid)); }

bool IsDebuggerAttached() {
  // Asked before every log line, so one read of the status text onto the stack, without a stream.
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096];
  // One byte is held back for the terminator that strstr needs.
  const ssize_t length = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (length <= 0) return false;
  text[length] = '\0';
  // The leading newline ties the match to a line's start; "TracerPid:\t1234" yields 1234, and 0
  // means no tracer.
  const char key[] = "\nTracerPid:";
  const char* line = std::strstr(text, key);
  return line != nullptr && std::strtol(line + sizeof key - 1, nullptr, 10) != 0;
}

void WriteDebuggerOutput(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
}

std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "";
    // readlink cuts silently, so a full buffer may hold a partial path: 300 bytes fill 256, then
    // fit in 512.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
