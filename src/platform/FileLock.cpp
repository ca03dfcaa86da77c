#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace platform {
namespace {
std::string Reason(int error) {
  std::string reason = std::generic_category().message(error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// The process number the file holds; 0 when it holds none (yet).
int64_t ReadHolder(int descriptor) {
  char text[32] = {};
  const ssize_t read = ::pread(descriptor, text, sizeof text - 1, 0);
  if (read <= 0) return 0;
  int64_t number = 0;
  for (ssize_t i = 0; i < read && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    number = number * 10 + (text[i] - '0');
  return number;
}
}  // namespace

FileLock::FileLock(const std::string& path) {
  // Made as a plain create makes a file: in a group's shared install the group's other accounts
  // write their process number into it too.
  descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A file another account made locks as well when it can only be read; its number then stays.
  if (descriptor_ < 0 && errno == EACCES) descriptor_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor_ < 0) {
    problem_ = Reason(errno);
    return;
  }
  if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) {
    outcome_ = Outcome::kHeld;
    const std::string number = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor_, 0) == 0) (void)!::pwrite(descriptor_, number.data(), number.size(), 0);
    return;
  }
  const int error = errno;
  if (error != EWOULDBLOCK) {
    problem_ = Reason(error);
    return;
  }
  outcome_ = Outcome::kTaken;
  // The holder writes its number just after it takes the lock: a start that comes in between waits
  // for it a little.
  for (int attempt = 0; attempt < 50 && (holder_ = ReadHolder(descriptor_)) == 0; ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

FileLock::~FileLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace platform
