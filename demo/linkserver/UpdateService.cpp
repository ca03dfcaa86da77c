#include "linkserver/UpdateService.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/SHA2.h"
#include "core/ToolFiles.h"
#include "network/PacketText.h"
#include "network/ServerConversation.h"
#include "network/UpdateManifest.h"
#include "network/WinsockDirectory.h"
#include "network/WinsockFile.h"
#include "platform/TcpSocket.h"

namespace linkserver {
namespace {

// The folder given as a for SendDirectory: a local path becomes "Download/" + its path inside.
std::string DownloadName(const std::string& path, const std::string& folder, const std::string&) {
  return "Download/" + path.substr(folder.size());
}

constexpr const char* kManifestName = "update.manifest";

bool IsManifest(const std::string& path) {
  return std::filesystem::path(path).filename() == kManifestName;
}

// The signed manifest as a folder of its own: no sub-folders, one file.
bool SendManifestFolder(int socket, const std::string& folder) {
  std::vector<uint8_t> scratch;
  return SendPacketText(socket, "0", scratch) && SendPacketText(socket, "1", scratch) &&
         WinsockFile().Send(socket, true, DownloadName, folder + kManifestName, folder, "");
}

}  // namespace

bool SignUpdateFolder(const std::string& folder, const std::string& private_key_hex,
                      int64_t version, SigningFailure* failure) {
  const auto fail = [failure](const std::string& path, const std::string& reason) {
    if (failure != nullptr) *failure = {path, reason};
    return false;
  };
  std::vector<ManifestEntry> entries;
  // A folder that cannot be walked is a failure to report, not an exception to end the tool on.
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    if (!entry.is_regular_file() || entry.path().filename() == kManifestName) continue;
    // A file that cannot be read would be listed as empty, and every download of it refused.
    std::vector<uint8_t> content;
    if (const std::string why = ReadAllBytes(entry.path().string(), content); !why.empty())
      return fail(entry.path().string(), why);
    entries.push_back({Sha256Hex(std::string(content.begin(), content.end())), content.size(),
                       "Download/" + std::filesystem::relative(entry.path(), folder).generic_string()});
  }
  if (error) return fail(folder, "cannot be listed: " + error.message());
  const std::string manifest = (std::filesystem::path(folder) / kManifestName).string();
  const std::string text = SignedManifestText(ManifestBody(version, entries), private_key_hex);
  if (text.empty()) return fail(manifest, "cannot be signed with this key");
  if (const std::string why = WriteAllBytes(manifest, text.data(), text.size()); !why.empty())
    return fail(manifest, why);
  return true;
}

UpdateService::~UpdateService() { Stop(); }

bool UpdateService::Start() {
  platform::SocketHandle listener = platform::ListenLoopback(options_.port, port_);
  if (listener == platform::kNoSocket) return false;
  listener_ = listener;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void UpdateService::Stop() {
  if (listener_ < 0 || stopping_.exchange(true)) return;
  shutdown(listener_, SHUT_RDWR);  // wakes the accept
  const int current = current_.load();
  if (current >= 0) shutdown(current, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
}

void UpdateService::AcceptLoop() {
  while (!stopping_) {
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    current_ = socket;
    if (!stopping_) Serve(socket);
    current_ = -1;
    close(socket);
  }
}

bool UpdateService::SendUpdateFolder(int socket) {
  std::vector<uint8_t> scratch;
  const std::string count = conversation::kCountAnswerHead;
  if (options_.updateFolder.empty()) return SendPacketText(socket, count + "0", scratch);
  // The updater takes nothing before it has checked the manifest: the manifest goes first, alone.
  const std::string folder = options_.updateFolder + "/";
  const bool signed_folder = std::filesystem::is_regular_file(folder + kManifestName);
  return SendPacketText(socket, count + (signed_folder ? "2" : "1"), scratch) &&
         (!signed_folder || SendManifestFolder(socket, folder)) &&
         WinsockDirectory::SendDirectory(socket, folder, true, DownloadName, folder, "", IsManifest);
}

void UpdateService::Serve(int socket) {
  ++conversations_;
  std::vector<uint8_t> packet;
  while (WinsockFile::Read(socket, packet, 1 << 20)) {
    if (options_.stall) continue;
    // Requests carry their terminating zero.
    std::string request(packet.begin(), packet.end());
    if (!request.empty() && request.back() == '\0') request.pop_back();
    std::vector<uint8_t> scratch;
    if (request.rfind(conversation::kLogInRequest, 0) == 0) {
      SendPacketText(socket, conversation::kWelcomeAnswer, scratch);
    } else if (request == conversation::kGetFilesRequest) {
      if (!SendUpdateFolder(socket)) return;
    } else if (request == conversation::kGetModulesRequest) {
      SendPacketText(socket, std::string(conversation::kCountAnswerHead) + "0", scratch);
    } else if (request == conversation::kSendingLogsRequest) {
      SendPacketText(socket, "Ready", scratch);
      if (!WinsockDirectory::RecvDirectory(socket, "Logs", "upload", options_.logsFolder)) return;
    } else {
      // "Goodbye", or not an updater at all (the program's link clients reach the same port):
      // the conversation ends, so that the next connection is served at once.
      return;
    }
  }
}

}  // namespace linkserver
