// Fuzz target: a peer's side of a file exchange (the name, size, fold and content packets) or of a
// folder exchange (its counts and names), fed through a socket pair into the receiver. Nothing
// may be written outside the receiving folder, which lies inside a scratch folder of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/WinsockDirectory.h"
#include "network/WinsockFile.h"
#include "platform/FileSystem.h"
#include "PeerBytes.h"

namespace {
// <scratch>/base receives; <scratch> must hold nothing else afterwards.
const std::string& Scratch() {
  static const std::string scratch = MakeScratchFolder();
  return scratch;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The peer's bytes must fit the socket's buffer: the feeding side writes them all at once.
  if (size < 1 || size > 65536) return 0;
  const std::string base = Scratch() + "/base";
  platform::MakeFolder(base);
  {
    const PeerBytes peer(data + 1, size - 1);
    if (!peer.Made()) return 0;
    switch (data[0] % 3) {
      case 0: WinsockFile().Recv(peer.Ours(), false, base); break;
      case 1: WinsockFile().Recv(peer.Ours(), true, base); break;
      default: WinsockDirectory::RecvDirectory(peer.Ours(), "fuzz", "fuzz", base); break;
    }
  }
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(Scratch(), entries);
  for (const platform::DirectoryEntry& entry : entries)
    if (entry.name != "." && entry.name != ".." && entry.name != "base") __builtin_trap();
  platform::RemoveFolderTree(base);
  return 0;
}
