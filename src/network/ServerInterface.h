// network/ServerInterface.h
// The one front of the company-server link: one WinsockClientThread per host of Viewer/Viewer.ini
// and the updater Runner (made only when the whole list was read). Every request is fanned out to
// all hosts and answered by whether any host carried it out; only the file transfers wait for that
// answer (25 ms turns, at most 400, while a connected host has not finished). Every host's reply
// to a text request is stored, so the last one to arrive is what stays. Destruction and
// DisconnectAll stop the client threads and the updater together, within one stop time-out; a
// thread still in a look-up or connect then is logged and left behind with its object (its host
// leaves the facade). GUI thread only;
// reply texts are written by the client threads under ReplyLock(), which their readers take too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/NetworkSettings.h"
#include "network/Runner.h"
#include "network/WinsockClient.h"
#include "network/WinsockClientThread.h"

struct ServerInterfaceOptions {
  std::string baseFolder;  // "" : the program's base folder
  NetworkSettings settings = TheNetworkSettings();
  // The client seams of a host; default: none (the host is looked up, the port is Port.cfg's).
  std::function<WinsockClient::Seams(const std::string& host)> seamsFor;
  RunnerOptions runnerOptions = Runner::DefaultRunnerOptions();
  std::function<bool()> shouldUpdate;  // default: Port.cfg's switch
  uint32_t stopTimeoutMs = 2000;       // for all the threads together on a forced stop
};

class ServerInterface {
 public:
  static constexpr int32_t kHistoryLength = 5;
  static constexpr int32_t kWaitTurnMs = 25;
  static constexpr int32_t kMaxWaitTurns = 400;

  // Reads the host list and starts a client thread per host.
  explicit ServerInterface(ServerInterfaceOptions options = {});
  virtual ~ServerInterface();
  ServerInterface(const ServerInterface&) = delete;
  ServerInterface& operator=(const ServerInterface&) = delete;

  bool ConnectAll();
  bool KeepAliveAll();
  // Queues a disconnect on every connected host, then stops every client thread and the updater.
  bool DisconnectAll();
  // Wait for the connected hosts (at most 10 s); true when any host succeeded.
  bool SendFile(const std::string& file_name);
  bool GetFile(const std::string& file_name);
  // Each host's reply goes into destination as it arrives (under ReplyLock()), replacing an earlier
  // one; the result says only whether a host has already succeeded. An earlier request for the
  // same destination still on its way is dropped, or its reply thrown away. The note, when given,
  // hears of a failure or of a reply refused for its length (under ReplyLock()).
  bool GetText(int32_t uid, std::string* destination, TextRequestNote* note = nullptr);
  void GetDrawFileList(std::string* destination);
  // The requests for destination still on their way are dropped, or their replies thrown away.
  void DropTextRequests(std::string* destination);
  // Starts the updater when Port.cfg allows it and no run is going on.
  void PerformUpdate();

  bool IsConnected() const;
  // Connections made so far by all hosts: a rise tells that a link was made again.
  int32_t LinksMade() const;
  bool AllRequestsDone() const;
  bool AnyRequestSucceeded() const;
  bool IsUpdateRunning() const;
  // One line a client: "<n>) <host> (<server text>:<port>) - Connected and Encrypted" or
  // "... - Not Connected ".
  std::string GetStatusText() const;
  // The first client's requests from its queue length down to five below its next index, newest
  // first, each line ended by "\n".
  std::string GetRequestListText() const;

  int32_t ClientCount() const { return static_cast<int32_t>(clients_.size()); }
  const WinsockClientThread& Client(int32_t index) const {
    return *clients_[static_cast<std::size_t>(index)];
  }
  // Null when the host list was not read in full.
  const Runner* UpdateRunner() const { return runner_.get(); }

 private:
  template <class Queue>
  void FanOut(Queue queue);
  bool WaitForTransfer();
  void StopAll();

  const ServerInterfaceOptions options_;
  std::vector<std::unique_ptr<WinsockClientThread>> clients_;
  std::vector<int32_t> lastRequest_;
  std::unique_ptr<Runner> runner_;
};

// The network panel's Reset: disconnects and deletes the facade in the slot (if any), makes a new
// one, which reads Viewer.ini afresh, and connects it.
void ResetServerLink(ServerInterface*& slot, ServerInterfaceOptions options = {});

// The program-wide lock of the reply texts; never destroyed, it outlives every facade.
LazyLock& ReplyLock();
// The program-wide link; empty until start-up makes it, emptied at shutdown.
ServerInterface*& TheServerInterface();
