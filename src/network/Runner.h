// network/Runner.h
// The update thread. Each run works through the hosts of Viewer/Viewer.ini (a count from 1 to 25,
// then one host a line) and holds with each the update conversation, every message one packet
// with its terminating zero, never scrambled: "Log Into This: " + the local address (answered
// "Welcome, Vexa"), "Get Files" (answered "Count is:" + n, then n folder exchanges, the program
// receiving), "Get Modules" ("Count is:" + m, then m file exchanges with the fold), optionally
// "Sending Logs" (any answer, then the log folder without crash reports), and "Goodbye".
// The service sends the signed manifest before any other file; it is checked before anything else
// is taken, and then only the files it lists come into a quarantine folder
// (network/UpdateDownload.h). Only what the manifest lists is installed
// (network/UpdateInstaller.h), and the quarantine is emptied after each host. Each run first
// finishes or undoes an install that a stopped run left and removes the quarantine it left, so
// that nothing of a stopped run stays whether or not a host answers. Without a usable
// update key nothing is asked for: "Get Files" and "Get Modules" are left out. Each host
// has its own socket with the link's time-out, so a stalled host ends within it and the next
// host still runs. After a run in which every host completed, the log folder is pruned to its
// newest 25 files. The flags are written by the update thread and read by any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/CThread.h"
#include "platform/TcpSocket.h"

struct RunnerOptions {
  std::string baseFolder;        // "" : the program's base folder
  std::string publicKeyHex;      // the update key; "" installs nothing
  bool uploadLogs = false;       // the UploadLogs setting
  int64_t socketTimeoutMs = 30000;
  std::function<int32_t(const std::string& host)> portOf;  // default: Port.cfg's port
  platform::HostResolver resolver;                         // default: platform::ResolveHostIPv4
};

class Runner : public CThread {
 public:
  static constexpr int kKeptLogFiles = 25;

  explicit Runner(RunnerOptions options = DefaultRunnerOptions());

  // The options the settings and Port.cfg give.
  static RunnerOptions DefaultRunnerOptions();

  // One run; true when every host's conversation completed.
  bool RunOnce();

  std::atomic<bool> updating{false};  // a run is in progress
  std::atomic<bool> done{false};      // a run reached its end
  std::atomic<bool> allHostsCompleted{false};  // the last run completed with every host
  std::atomic<bool> newUpdates{false};  // the last run installed at least one update
  const std::string localAddress;

 protected:
  uint32_t Run(int32_t parameter) override;
  // Shuts the host's socket down, so that a stop ends a conversation blocked on a stalled host.
  void WakeForStop() override;

 private:
  // One host's conversation; installed counts the files installed from it.
  bool Converse(const std::string& host, int& installed);
  bool Exchange(platform::SocketHandle socket, int& installed);
  // "Get Files" and "Get Modules" into the quarantine (network/UpdateDownload.h decides what is
  // taken), then the install; false ends the host's conversation.
  bool Download(platform::SocketHandle socket, const std::string& base, int& installed);
  // The socket a stop shuts down; kNoSocket between hosts. Set before the socket is closed.
  void SetStoppableSocket(platform::SocketHandle socket);

  const RunnerOptions options_;
  std::mutex socketGuard_;
  platform::SocketHandle socket_ = platform::kNoSocket;  // under socketGuard_
};

// Deletes the oldest log files of the folder (names "Xxxx YYYYMMDD HHMMSS.log") beyond the newest
// keep, never the calling thread's own.
void PruneLogFolder(const std::string& folder, int keep);
// True for the crash reports that share the log folder: they stay on the machine.
bool IsCrashReport(const std::string& path);
