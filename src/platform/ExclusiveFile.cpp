/*
 * Wraps the Linux calls for making a file under a new name, filling it and moving it into place.
 * The functions share no memory; what ties them together is the flock that CreateExclusiveFile
 * takes and RemoveFileNoOneHolds tests to tell a live writer from a dead one. That lock lasts as
 * long as the descriptor, so closing it early gives the file up to such a removal.
 */
#include "platform/ExclusiveFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace platform {

int CreateExclusiveFile(const std::string& path, unsigned mode) {
  // O_EXCL makes the test for an existing name and the creation one step. O_CLOEXEC keeps a
  // program started meanwhile from inheriting the descriptor, which would keep the lock alive
  // after this process closed it.
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (descriptor < 0) return -1;
  // Made by this process a moment ago: nobody else holds its lock.
  while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
  }
  return descriptor;
}

bool CreateExclusiveFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

bool WriteToFile(int descriptor, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of nothing sets no errno and would repeat for ever, so it is reported as a full
    // disk.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool SyncDescriptor(int descriptor) { return ::fsync(descriptor) == 0; }

// Not repeated on EINTR: Linux has freed the number by then, and a second close could hit a file
// another thread just opened.
bool CloseDescriptor(int descriptor) { return ::close(descriptor) == 0; }

bool TakeModeAndOwner(int descriptor, const std::string& model) {
  struct stat status {};
  if (::stat(model.c_str(), &status) != 0) return false;
  struct stat made {};
  if (::fstat(descriptor, &made) != 0) return false;
  // The owner first: a change of owner clears the set-id bits, which the mode then puts back. A
  // file system without owners or modes (a FAT memory stick) refuses both with EPERM: nothing
  // there to keep.
  if ((made.st_uid != status.st_uid || made.st_gid != status.st_gid) &&
      ::fchown(descriptor, status.st_uid, status.st_gid) != 0 && errno != EPERM)
    return false;
  // The mask drops the file-type bits: 0100644 becomes 0644.
  return ::fchmod(descriptor, status.st_mode & 07777) == 0 || errno == EPERM;
}

// AT_EACCESS asks for the effective user; without it the real user would be tested.
bool MayWriteFile(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

std::string FollowLinks(const std::string& path) {
  constexpr int kMostLinks = 40;  // the kernel's own limit
  std::string current = path;
  // Forty-one rounds, so that after forty links the last round can still find the end.
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::vector<char> target(PATH_MAX + 1);
    // readlink adds no terminating zero, so the returned length bounds the name.
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
    if (length < 0) return current;
    const std::string named(target.data(), static_cast<std::size_t>(length));
    const std::string::size_type slash = current.rfind('/');
    // An absolute target replaces the whole path; a relative one replaces the last name only:
    // "/a/b/link" to "../c" gives "/a/b/../c".
    if (named.empty() || named.front() == '/' || slash == std::string::npos)
      current = named;
    else
      current = current.substr(0, slash + 1) + named;
  }
  errno = ELOOP;
  return "";
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean that the flag or the call is unsupported; others, EEXIST among
  // them, are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is refused just as well when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool RemoveFileNoOneHolds(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool removed = false;
  // The kernel drops a lock when its holder dies, so getting it shows that no writer is left. The
  // file is removed while the lock is still held.
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
    removed = ::unlink(path.c_str()) == 0;
  ::close(descriptor);
  return removed;
}

uint64_t RandomBits() {
  uint64_t bits = 0;
  std::size_t got = 0;
  while (got < sizeof bits) {
    // Bytes already received are kept, and the next read goes in behind them.
    const ssize_t read = ::getrandom(reinterpret_cast<char*>(&bits) + got, sizeof bits - got, 0);
    if (read < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(read);
  }
  return bits;
}

}  // namespace platform
