/*
 * Lists a local folder tree and sends it over a connected socket, and on the other end receives
 * such a tree into a base folder. Nothing but the order of the packets tells counts, names and
 * files apart, so the two functions must change together, step for step. The counts that one side
 * announces drive the loops of the other, which is why the sender settles its list before it sends
 * the first number. One WinsockFile serves the files in turn, and the first failure ends either
 * function at once.
 */
#include "network/WinsockDirectory.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "core/FileList.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/PacketText.h"
#include "network/ReceivedName.h"
#include "network/SocketErrorName.h"

namespace {
// An int32_t needs at most 11 characters, so this leaves ample room for blanks; Read refuses a
// longer packet from its length field alone.
constexpr uint32_t kMaxCountBytes = 64;
constexpr uint32_t kMaxNameBytes = 4096;

std::string SocketFailure() { return SocketErrorName(platform::LastSocketError()); }
}  // namespace

namespace WinsockDirectory {

// Parses into a long long first, so that a number too large for int32_t is refused instead of
// being cut down: "12 files" gives 12, while "3000000000" and "abc" return false and leave count
// as it was.
bool ReadCount(const std::string& text, int32_t& count) {
  const std::string trimmed = Trim(text);
  long long value = 0;
  if (trimmed.empty() || std::sscanf(trimmed.c_str(), "%lld", &value) != 1) return false;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  count = static_cast<int32_t>(value);
  return true;
}

bool SendDirectory(platform::SocketHandle socket, const std::string& folder, bool recursive,
                   RemoteNameFunction naming, const std::string& a, const std::string& b,
                   bool (*leave_out)(const std::string& path)) {
  Log("Loading Directory: " + folder);
  FileList list;
  list.Scan(folder, recursive, "");
  // The filter has to run before the file count is taken below, because the receiver expects
  // exactly that many exchanges. Folder entries are not filtered: a folder whose files are all
  // left out is still announced.
  if (leave_out != nullptr) {
    std::vector<FileListEntry> kept;
    for (const FileListEntry& entry : list.files)
      if (!leave_out(entry.path)) kept.push_back(entry);
    list.files.swap(kept);
  }
  std::vector<uint8_t> scratch;
  const std::string folders = IntToString(static_cast<int32_t>(list.folders.size()));
  Log("Sending Directory Size: " + folders);
  if (!SendPacketText(socket, folders, scratch)) {
    LOG_FAILURE("WinsockDirectory::SendDirectory", SocketFailure());
    return false;
  }
  for (const FileListEntry& entry : list.folders) {
    Log("Sending Directory: " + entry.path);
    if (!SendPacketText(socket, naming(entry.path, a, b), scratch)) {
      LOG_FAILURE("WinsockDirectory::SendDirectory", SocketFailure());
      return false;
    }
  }
  const std::string files = IntToString(static_cast<int32_t>(list.files.size()));
  Log("Sending File Count: " + files);
  if (!SendPacketText(socket, files, scratch)) {
    LOG_FAILURE("WinsockDirectory::SendDirectory", SocketFailure());
    return false;
  }
  WinsockFile file;
  for (const FileListEntry& entry : list.files) {
    const std::string block = "Sending File (" + entry.path + ")";
    LogBegin(block);
    // The fold is on here and in RecvDirectory's call to Recv; switching it on one side only would
    // put the two out of step. A single file that cannot be loaded fails the whole directory.
    if (!file.Send(socket, true, naming, entry.path, a, b)) {
      LOG_FAILURE("WinsockDirectory::SendDirectory", "file exchange failed: " + entry.path);
      LogEnd(block);
      return false;
    }
    LogEnd(block);
  }
  return true;
}

bool RecvDirectory(platform::SocketHandle socket, const std::string& folder,
                   const std::string& label, const std::string& base_folder,
                   const FileOfferJudge& judge) {
  Log("Getting Directory: " + folder + " (" + label + ", 1)");
  std::vector<uint8_t> packet;
  // Shared by both counts; what only words the log line. Each call overwrites packet, which the
  // folder loop uses as well.
  const auto read_count = [&](const char* what, int32_t& count) {
    if (!WinsockFile::Read(socket, packet, kMaxCountBytes)) {
      LOG_FAILURE("WinsockDirectory::RecvDirectory", SocketFailure());
      return false;
    }
    const std::string text(packet.begin(), packet.end());
    if (!ReadCount(text, count)) {
      LOG_FAILURE("WinsockDirectory::RecvDirectory", std::string(what) + " wasn't a number: " + text);
      return false;
    }
    return true;
  };
  int32_t folders = 0;
  if (!read_count("packet", folders)) return false;
  Log("Read Directory Size: " + IntToString(folders));
  for (int32_t i = 0; i < folders; ++i) {
    if (!WinsockFile::Read(socket, packet, kMaxNameBytes)) {
      LOG_FAILURE("WinsockDirectory::RecvDirectory", SocketFailure());
      return false;
    }
    const std::string name(packet.begin(), packet.end());
    Log("Read Directory: " + name);
    const CheckedName checked = CheckReceivedName(name);
    std::string refusal = checked.refusal;
    // With a judge the condition stops after the name check, so PlaceReceivedName is not called.
    // Without one, an empty result from it means refusal, and its reason replaces the text taken
    // from checked.
    if (!checked.accepted || (!judge && PlaceReceivedName(base_folder, checked, true, &refusal).empty())) {
      LOG_FAILURE("WinsockDirectory::RecvDirectory", "Refused folder name '" + name + "': " + refusal);
      return false;
    }
  }
  // An unreadable file count is a failure: taken as no files, it would hide a broken exchange and
  // leave the peer's files unread on the link.
  int32_t files = 0;
  if (!read_count("file count", files)) return false;
  Log("Read File Count: " + IntToString(files));
  WinsockFile file;
  for (int32_t i = 0; i < files; ++i) {
    LogBegin("Receive File");
    // The empty expected name lets any acceptable name through. A file that is held already or
    // declined by the judge also returns true, so the loop goes on to the next one.
    if (!file.Recv(socket, true, base_folder, "", judge)) {
      LOG_FAILURE("WinsockDirectory::RecvDirectory", "file exchange failed");
      LogEnd("Receive File");
      return false;
    }
    LogEnd("Receive File");
  }
  return true;
}

}  // namespace WinsockDirectory
