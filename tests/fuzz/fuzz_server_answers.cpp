// Fuzz target: what a server answers the program. The whole input is read as the seed answer and
// the keep-alive answer. From its second byte on it is also a server's side of one exchange, fed
// through a socket pair, the first byte choosing which: the update's "Get Files" folder exchange
// (taken as the updater takes it: the manifest first, then what it lists), the log upload's
// replies, the draw file upload's receipt or the draw file fetch. Nothing may land outside the
// receiving folder, and of an update nothing but its manifest, whose signature the fuzzer cannot
// forge.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/ServerConversation.h"
#include "network/UpdateDownload.h"
#include "network/UpdateManifest.h"
#include "network/WinsockDirectory.h"
#include "network/WinsockFile.h"
#include "platform/FileSystem.h"
#include "PeerBytes.h"

namespace {

void CheckAnswers(const std::string& answer) {
  std::string tail;
  int32_t seed = 0;
  const conversation::SeedAnswer result = conversation::ReadSeedAnswer(answer, tail, seed);
  if ((result == conversation::SeedAnswer::kShort) != (answer.size() < conversation::kSeedAnswerHeadLength))
    __builtin_trap();
  if (result != conversation::SeedAnswer::kShort &&
      tail != answer.substr(conversation::kSeedAnswerHeadLength)) {
    __builtin_trap();
  }
  std::string serverText;
  if (conversation::ReadKeepAliveAnswer(answer, serverText) &&
      conversation::kKeepAliveAnswerPrefix + serverText != answer) {
    __builtin_trap();
  }
}

// <scratch>/base receives and <scratch>/logs holds the log folder sent; <scratch> holds nothing
// else.
const std::string& Scratch() {
  static const std::string scratch = [] {
    const std::string folder = MakeScratchFolder();
    platform::MakeFolder(folder + "/logs");
    WinsockFile log;
    log.data.assign(100, 'l');
    if (!log.SaveTo(folder + "/logs/View 20260101 000010.log")) std::abort();
    return folder;
  }();
  return scratch;
}

std::string SameName(const std::string& path, const std::string&, const std::string&) {
  return path.substr(path.rfind('/') + 1);
}

// Every file under the folder, relative to it.
void ListFiles(const std::string& root, const std::string& relative, std::vector<std::string>& files) {
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(root + "/" + relative, entries);
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.is_folder) ListFiles(root, path, files);
    else files.push_back(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CheckAnswers(std::string(reinterpret_cast<const char*>(data), size));
  // The server's bytes must fit the socket's buffer: the feeding side writes them all at once.
  if (size < 1 || size > 65536) return 0;
  static std::string private_key, public_key;
  static const bool keys = GenerateUpdateKeyPair(private_key, public_key);
  if (!keys) __builtin_trap();
  const std::string base = Scratch() + "/base";
  platform::MakeFolder(base);
  const int exchange = data[0] % 4;
  {
    const PeerBytes peer(data + 1, size - 1);
    if (!peer.Made()) return 0;
    const int ours = peer.Ours();
    switch (exchange) {
      case 0: {
        UpdateDownload download(base, base, public_key);
        WinsockDirectory::RecvDirectory(ours, "Download/", "Viewer/", base,
                                        [&download](const std::string& relative, int64_t length) {
                                          return download.Judge(relative, length);
                                        });
        break;
      }
      case 1: WinsockDirectory::SendDirectory(ours, Scratch() + "/logs/", true, SameName, "", ""); break;
      case 2: WinsockFile().Send(ours, false, SameName, Scratch() + "/logs/View 20260101 000010.log", "", ""); break;
      default: WinsockFile().Recv(ours, false, base, "plan.zodu"); break;
    }
  }
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(Scratch(), entries);
  for (const platform::DirectoryEntry& entry : entries)
    if (entry.name != "." && entry.name != ".." && entry.name != "base" && entry.name != "logs") __builtin_trap();
  std::vector<std::string> files;
  ListFiles(base, "", files);
  for (const std::string& file : files)
    if (exchange == 0 && file != kUpdateManifestPath) __builtin_trap();
  platform::RemoveFolderTree(base);
  return 0;
}
