// linkserver/UpdateService.h
// An update service of the project's own on 127.0.0.1 for the updater's tests and the demo: it
// welcomes any log-in, answers "Get Files" with its update folder (each entry named "Download/" +
// its path inside; a signed folder as two folders, the first holding the manifest alone, so that
// the manifest comes before any other file) and "Get Modules" with none, takes the log upload
// into its logs folder, and ends at "Goodbye". The folder and file exchanges use the program's own packet code:
// what is tried here is the updater's conversation and verification, not the framing. A request
// it does not know ends the conversation like "Goodbye". Told to stall, it accepts and never
// answers. One thread serves the connections one after another.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace linkserver {

struct UpdateServiceOptions {
  uint16_t port = 0;         // 0: any free port
  std::string updateFolder;  // sent for "Get Files"; "" sends no folder
  std::string logsFolder;    // the base folder of log uploads
  bool stall = false;
};

class UpdateService {
 public:
  explicit UpdateService(UpdateServiceOptions options) : options_(std::move(options)) {}
  ~UpdateService();  // stops
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  bool Start();
  void Stop();
  uint16_t Port() const { return port_; }
  int32_t Conversations() const { return conversations_.load(); }

 private:
  void AcceptLoop();
  void Serve(int socket);
  // The answer to "Get Files" and the folders it announces; false when the link failed.
  bool SendUpdateFolder(int socket);

  UpdateServiceOptions options_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> current_{-1};
  std::atomic<int32_t> conversations_{0};
  std::thread acceptor_;
};

// Where signing an update folder failed and why: "cannot be read: Permission denied".
struct SigningFailure {
  std::string path;
  std::string reason;
};

// The update folder's files as the service names them ("Download/" + the path inside), with the
// signed manifest of that version written into the folder as "update.manifest"; false, with the
// failure when one is asked for, when a file cannot be read, the folder cannot be walked, signing
// failed or the manifest cannot be written.
bool SignUpdateFolder(const std::string& folder, const std::string& private_key_hex,
                      int64_t version = 1, SigningFailure* failure = nullptr);

}  // namespace linkserver
