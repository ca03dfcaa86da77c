/*
 * Appends bytes with open, write and close, looping because one write may take only part of them.
 */
#include "platform/AppendWithoutAllocating.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool AppendWithoutAllocating(const char* path, const char* bytes, std::size_t size) {
  const int file = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return false;
  while (size > 0) {
    const ssize_t written = ::write(file, bytes, size);
    // An interrupted write is repeated; other errors leave size above 0, which makes the result
    // false.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  ::close(file);
  return size == 0;
}

}  // namespace platform
