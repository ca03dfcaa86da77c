/*
 * Updates the program from a list of hosts in one pass. RunOnce finishes an install that was cut
 * short, reads the list and calls Converse for each host; Converse connects, Exchange logs in,
 * Download fetches into a quarantine folder and installs from there, and then the logs go out. The
 * count of installed files is passed down by reference and summed over the hosts. The result flags
 * are what the status panel's text is made from, and socketGuard_ covers the socket that a
 * stopping thread may wake.
 */
#include "network/Runner.h"

#include <cstdio>
#include <vector>

#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/HostInfo.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramSettings.h"
#include "core/ProgramSettingsFile.h"
#include "core/StringHelpers.h"
#include "network/NetworkSettings.h"
#include "network/PacketText.h"
#include "network/PortConfig.h"
#include "network/ServerConversation.h"
#include "network/SocketErrorName.h"
#include "network/UpdateDownload.h"
#include "network/UpdateInstaller.h"
#include "network/UpdateManifest.h"
#include "network/ViewerHostList.h"
#include "network/WinsockDirectory.h"
#include "network/WinsockFile.h"
#include "platform/FileSystem.h"

namespace {
constexpr uint32_t kMaxAnswerBytes = 4096;
constexpr const char* kQuarantine = "Download.quarantine";

// The reply's text from its tenth character on, read as a count.
bool ReadCountAnswer(const std::vector<uint8_t>& reply, int32_t& count) {
  const std::string text(reply.begin(), reply.end());
  if (text.size() <= 9) return false;
  long long value = 0;
  if (std::sscanf(text.c_str() + 9, "%lld", &value) != 1 || value < 0 || value > 1000000) return false;
  count = static_cast<int32_t>(value);
  return true;
}

// Removes the quarantine folder with all it holds; a link planted in its place is removed as a link.
void ClearQuarantine(const std::string& quarantine) {
  if (!platform::RemoveFolderTree(quarantine)) platform::RemoveFile(quarantine);
}

// After a failed send nothing is read and reply keeps its old content, so the result must be
// tested before reply is used.
bool Ask(platform::SocketHandle socket, const std::string& request, std::vector<uint8_t>& reply) {
  return SendPacketTextWithNul(socket, request) && WinsockFile::Read(socket, reply, kMaxAnswerBytes);
}

std::string FirstLocalAddress() {
  const std::vector<uint32_t> addresses = LocalIPv4Addresses();
  return addresses.empty() ? "" : FormatIPv4(addresses.front());
}
}  // namespace

bool IsCrashReport(const std::string& path) { return ExtensionOf(path) == ".dmp"; }

// Removes files from the front of the sorted list until keep are left: with 12 files and keep 10,
// the first two go. The current log file is passed over but still counted, so one file more than
// keep can remain.
void PruneLogFolder(const std::string& folder, int keep) {
  FileList list;
  list.Scan(folder, true, "");
  SortLogFilesByTime(list);
  // Signed, so that count - keep goes below zero when there are few files and the loop does not
  // run; an unsigned difference would wrap round.
  const int count = static_cast<int>(list.files.size());
  for (int i = 0; i < count - keep; ++i) {
    const std::string& path = list.files[static_cast<std::size_t>(i)].path;
    if (IsCurrentLogFile(path)) continue;
    Log("Deleting: " + path);
    platform::RemoveFile(path);
  }
}

RunnerOptions Runner::DefaultRunnerOptions() {
  RunnerOptions options;
  options.publicKeyHex = SettingText(settings::kUpdatePublicKey);
  options.uploadLogs = SettingInteger(settings::kUploadLogs) != 0;
  options.socketTimeoutMs = TheNetworkSettings().socketTimeoutMs;
  return options;
}

// The local address is looked up here, once for all hosts; it is empty when the machine has none.
Runner::Runner(RunnerOptions options) : localAddress(FirstLocalAddress()), options_(std::move(options)) {}

uint32_t Runner::Run(int32_t) {
  OpenThreadLog("Rnnr", "Viewer/");
  Log("Version: " __DATE__ " " __TIME__);
  return RunOnce() ? 1 : 0;
}

bool Runner::RunOnce() {
  const std::string base = options_.baseFolder.empty() ? BaseFolder() : options_.baseFolder;
  done = false;
  updating = true;
  // Files finished here count as installed, so newUpdates can be set although no host delivers
  // anything in this run.
  int installed = FinishStoppedInstall(base, options_.publicKeyHex);
  // A quarantine a stopped run left is cleared now, not only when a host answers.
  ClearQuarantine(base + "/" + kQuarantine);
  const std::string hostFile = ViewerHostListPath(base);
  Log("Using " + hostFile);
  const ViewerHostList list = ReadViewerHostList(hostFile);
  if (list.status != ViewerHostList::Status::kMissing) Log("Kestrin Count: " + IntToString(list.count));
  // Without a usable list the run ends with done still false, and the panel keeps the text it had.
  if (list.status == ViewerHostList::Status::kMissing || list.status == ViewerHostList::Status::kBadCount) {
    updating = false;
    return false;
  }
  // A host line missing from the file is a host that could not be updated.
  bool all = list.status == ViewerHostList::Status::kComplete;
  for (const std::string& host : list.hosts) {
    if (StopRequested()) break;
    // Converse stands before the && so that a host is still tried after an earlier one has failed.
    all = Converse(host, installed) && all;
  }
  // After a host has failed the old logs stay, ready to be sent by a later run.
  if (all) PruneLogFolder(base + "/Viewer/Logs/", kKeptLogFiles);
  Log("Runr Quitting.");
  // The results are stored before done, and updating is cleared last, because UpdaterStateText
  // looks at updating first, then at done, then at the results.
  allHostsCompleted = all;
  newUpdates = installed > 0;
  done = true;
  updating = false;
  return all;
}

bool Runner::Converse(const std::string& host, int& installed) {
  // portOf and resolver, when set, take the place of the port file and of the system's look-up.
  const int32_t port = options_.portOf ? options_.portOf(host) : ThePortConfig().GetConnectionPort();
  const std::string block = "Server: " + host + " Port: " + IntToString(port);
  LogBegin(block);
  uint32_t address = 0;
  if (StopRequested()) {  // a look-up cannot be woken, so a stopping run does not start one
    LogEnd("Server: " + host);
    return false;
  }
  const int32_t looked = options_.resolver ? options_.resolver(host, address) : platform::ResolveHostIPv4(host, address);
  bool completed = false;
  if (looked != 0) {
    LOG_FAILURE("Runner::ConnectToHost", "Look-up Failed with: " + IntToString(looked) + " " + SocketErrorName(looked));
  } else {
    platform::SocketHandle socket = platform::OpenTcpSocket();
    platform::SetSocketTimeouts(socket, static_cast<uint32_t>(options_.socketTimeoutMs));
    // Registered before connecting, so that a stop can wake a connect that hangs as well as a
    // later read.
    SetStoppableSocket(socket);
    const int32_t error = platform::ConnectTcp(socket, address, static_cast<uint16_t>(port));
    if (error != 0) {
      LOG_FAILURE("Runner::ConnectToHost", "Connect Failed with: " + IntToString(error) + " " + SocketErrorName(error));
    } else {
      Log("Runr Connected.");
      completed = Exchange(socket, installed);
      platform::ShutdownReceive(socket);
    }
    // Taken back before the close: WakeForStop must not reach a closed handle, whose number the
    // system may already have given to another socket.
    SetStoppableSocket(platform::kNoSocket);
    platform::CloseSocket(socket);
  }
  LogEnd("Server: " + host);
  return completed;
}

// Works as a pair with WakeForStop under one lock. A stop requested before the socket is stored is
// caught by the test here; a later one finds the socket there. This needs the stop request to be
// set before WakeForStop is called.
void Runner::SetStoppableSocket(platform::SocketHandle socket) {
  std::lock_guard<std::mutex> guard(socketGuard_);
  socket_ = socket;
  if (StopRequested()) platform::WakeSocket(socket_);  // a stop that came before the socket
}

void Runner::WakeForStop() {
  std::lock_guard<std::mutex> guard(socketGuard_);
  platform::WakeSocket(socket_);
}

bool Runner::Exchange(platform::SocketHandle socket, int& installed) {
  std::vector<uint8_t> reply;
  // The whole reply must equal the welcome; a reply that merely begins with it is refused.
  if (!Ask(socket, conversation::kLogInRequest + localAddress, reply) ||
      std::string(reply.begin(), reply.end()) != conversation::kWelcomeAnswer) {
    LOG_FAILURE("Runner::Run", "no welcome");
    return false;
  }
  const std::string base = options_.baseFolder.empty() ? BaseFolder() : options_.baseFolder;
  // Without a usable key the conversation still goes on to the logs and the goodbye, so the host
  // can count as completed.
  if (!IsUpdateKey(options_.publicKeyHex)) {
    // Nothing could be installed, so nothing is fetched.
    Log("Update: no usable update key is set: no update is asked for");
  } else if (!Download(socket, base, installed)) {
    return false;
  }

  if (options_.uploadLogs) {
    Log("Runr Sending Logs.");
    // The content of this answer is not looked at; it only has to arrive before the folder is
    // sent.
    if (!Ask(socket, conversation::kSendingLogsRequest, reply) ||
        !WinsockDirectory::SendDirectory(socket, base + "/Viewer/Logs/", true, LogDestinationPath, localAddress, "",
                                         IsCrashReport)) {
      LOG_FAILURE("Runner::Run", "log upload failed");
      return false;
    }
  }
  Log("Runr Disconnecting.");
  // The host counts as completed only if the goodbye could be sent too.
  return SendPacketTextWithNul(socket, conversation::kUpdaterGoodbye);
}

// Fetches the folders, then the modules, into the quarantine and installs only after both have
// arrived in full. Once the quarantine has been made, success and failure alike end by removing
// it, so a broken transfer leaves nothing for the next host.
bool Runner::Download(platform::SocketHandle socket, const std::string& base, int& installed) {
  const std::string quarantine = base + "/" + kQuarantine;
  // Left over from a run that was cut short: nothing of it is trusted.
  ClearQuarantine(quarantine);
  platform::MakeFolder(quarantine);
  UpdateDownload download(quarantine, base, options_.publicKeyHex);
  // Consulted for the files offered in both loops. It refers to download, which gathers what was
  // seen and later answers ManifestTaken and Refusal, so it must not outlive this call.
  const FileOfferJudge judge = [&download](const std::string& relative, int64_t size) {
    return download.Judge(relative, size);
  };
  // A refusal by download is logged in preference to why, since it names the cause of the broken
  // transfer. With an empty why and no refusal, nothing is logged here.
  const auto fail = [&quarantine, &download](const std::string& why) {
    if (!download.Refusal().empty()) LOG_FAILURE("Runner::Run", "Update refused: " + download.Refusal());
    else if (!why.empty()) LOG_FAILURE("Runner::Run", why);
    platform::RemoveFolderTree(quarantine);
    return false;
  };
  std::vector<uint8_t> reply;
  Log("Runr Getting Files.");
  int32_t folders = 0;
  if (!Ask(socket, conversation::kGetFilesRequest, reply) || !ReadCountAnswer(reply, folders))
    return fail("no folder count");
  const std::string folderBlock = "Total Directories: " + IntToString(folders);
  LogBegin(folderBlock);
  for (int32_t i = 0; i < folders; ++i) {
    if (!WinsockDirectory::RecvDirectory(socket, "Download/", "Viewer/", quarantine, judge)) {
      LogEnd(folderBlock);
      return fail("");
    }
  }
  LogEnd(folderBlock);
  int32_t modules = 0;
  if (!Ask(socket, conversation::kGetModulesRequest, reply) || !ReadCountAnswer(reply, modules))
    return fail("no module count");
  const std::string moduleBlock = "Receiving Modules: " + IntToString(modules);
  LogBegin(moduleBlock);
  WinsockFile file;
  for (int32_t i = 0; i < modules; ++i) {
    if (!file.Recv(socket, true, quarantine, "", judge)) {
      LogEnd(moduleBlock);
      return fail("");
    }
  }
  LogEnd(moduleBlock);

  // A host that sent no manifest is not a failure: nothing is installed, what it sent is dropped
  // and the exchange goes on.
  if (download.ManifestTaken()) {
    const InstallResult result = InstallUpdate(quarantine, base, options_.publicKeyHex);
    // An update the program already has is not a failure of the host: there is nothing to copy.
    if (!result.installed && !result.replay) return fail("The File Copy Failed");
    installed += result.files;
  }
  platform::RemoveFolderTree(quarantine);
  return true;
}
