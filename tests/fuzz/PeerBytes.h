// What a fuzz target plays as a peer: its bytes written whole into one end of a socket pair whose
// other end the program's receiving code reads, and a scratch folder for what that code writes.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/TcpSocket.h"

// A new folder in memory (/dev/shm) when there is one: every input makes and removes folders,
// which on a disk costs more than the rest.
inline std::string MakeScratchFolder() {
  struct stat info {};
  const bool in_memory = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
  std::string pattern = std::string(in_memory ? "/dev/shm" : "/tmp") + "/vexa-fuzz-XXXXXX";
  const char* made = mkdtemp(&pattern[0]);
  if (made == nullptr) std::abort();
  return std::string(made);
}

// The peer's bytes, sent and then shut for writing, so that a read past them ends; `Ours()` is
// the end to read, with a time-out of a second. The bytes must fit the socket's buffer.
class PeerBytes {
 public:
  PeerBytes(const uint8_t* bytes, std::size_t size) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends_) != 0) return;
    const ssize_t written = write(ends_[0], bytes, size);
    (void)written;
    shutdown(ends_[0], SHUT_WR);
    platform::SetSocketTimeouts(ends_[1], 1000);
  }
  ~PeerBytes() {
    if (ends_[0] >= 0) close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  PeerBytes(const PeerBytes&) = delete;
  PeerBytes& operator=(const PeerBytes&) = delete;

  bool Made() const { return ends_[1] >= 0; }
  int Ours() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
};
