// Fuzz target: a peer's side of a file exchange (the name, size, fold and content packets) or of a
// folder exchange (its counts and names), fed through a socket pair into the receiver. Nothing
// may be written outside the receiving folder, which lies inside a scratch folder of its own.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/WinsockDirectory.h"
#include "network/WinsockFile.h"
#include "platform/FileSystem.h"

namespace {
// <scratch>/base receives; <scratch> must hold nothing else afterwards. In memory (/dev/shm) when
// there is one: every input makes and removes folders, which on a disk costs more than the rest.
const std::string& Scratch() {
  static const std::string scratch = [] {
    struct stat info {};
    const bool in_memory = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
    std::string pattern = std::string(in_memory ? "/dev/shm" : "/tmp") + "/vexa-fuzz-XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return scratch;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The peer's bytes must fit the socket's buffer: the feeding side writes them all at once.
  if (size < 1 || size > 65536) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  const std::size_t written = static_cast<std::size_t>(write(ends[0], data + 1, size - 1));
  shutdown(ends[0], SHUT_WR);
  (void)written;
  const std::string base = Scratch() + "/base";
  platform::MakeFolder(base);
  platform::SetSocketTimeouts(ends[1], 1000);
  switch (data[0] % 3) {
    case 0: WinsockFile().Recv(ends[1], false, base); break;
    case 1: WinsockFile().Recv(ends[1], true, base); break;
    default: WinsockDirectory::RecvDirectory(ends[1], "fuzz", "fuzz", base); break;
  }
  close(ends[0]);
  close(ends[1]);
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(Scratch(), entries);
  for (const platform::DirectoryEntry& entry : entries)
    if (entry.name != "." && entry.name != ".." && entry.name != "base") __builtin_trap();
  platform::RemoveFolderTree(base);
  return 0;
}
