// network/WinsockClientThread.h
// The request queue of one company-server host: a worker thread owns the host's WinsockClient and
// carries out the queued requests one at a time, in queue order (skipping those a later request
// for the same reply text superseded), so that every network wait happens on it and never on the
// GUI thread. A request is queued by the facade (ServerInterface), which reads its flags back
// later by its index. Indices only grow; finished requests are dropped from the front of the queue
// once more than kKeptFinished of them are kept, so a long run does not pile up keep-alives, and a
// dropped index reads as finished and failed.
// Stopping is cooperative: Stop(true) (and destruction) raises the stop flag, interrupts the
// client's socket while a request runs (an idle link stays whole and closes with its goodbye),
// posts the semaphore and joins within the stop time-out; no lock is held while a request runs.
// Objects are made as CThread::StopOnDestroy<WinsockClientThread>. Queueing and the read operations
// may be called from any thread; the client only from the worker.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "core/CThread.h"
#include "core/LazyLock.h"
#include "network/NetworkSettings.h"
#include "network/WinsockClient.h"

// The codes are shown on the network panel, so their numbers are fixed.
enum class RequestType : int32_t {
  kConnect = 0,
  kDisconnect = 1,
  kKeepAlive = 2,
  kGetText = 4,
  kSendFile = 5,
  kGetFile = 6,
  kGetDrawFileList = 8,
};

// What became of a text request besides its reply text, for a caller that waits for it: written
// under the reply lock, as the reply text is; the caller clears it when it asks.
struct TextRequestNote {
  bool failed = false;         // a host could not carry it out (a link that was up is made again)
  uint32_t refusedLength = 0;  // a host's reply announced this many bytes, past the limit (0: none)
  uint32_t limit = 0;          // the limit it was refused under
};

struct ClientRequest {
  RequestType type = RequestType::kConnect;
  bool done = false;                   // the body has returned ("Past")
  bool running = false;                // the body runs now ("Current")
  bool succeeded = false;              // the body's result ("Success")
  std::string* destination = nullptr;  // the caller's reply text; not owned
  TextRequestNote* note = nullptr;     // the caller's; not owned; may be null
  // A later request for the same destination stands for this one: it is not run, or, when it
  // already runs, its reply is thrown away. Under the thread's lock.
  bool superseded = false;
  int32_t uid = 0;
  std::string fileName;
};

// What other threads may read about the link; refreshed by the worker after every request.
struct LinkStatus {
  bool connected = false;
  bool encrypted = false;
  int32_t port = 0;
  int32_t linksMade = 0;  // connections made so far: a rise tells that the link was made again
  std::string serverText;
};

struct RequestFlags {
  bool done = false;
  bool running = false;
  bool succeeded = false;
};

class WinsockClientThread : public CThread {
 public:
  static constexpr int32_t kKeptFinished = 64;

  // A client thread whose worker has started. reply_lock guards every destination text and
  // outlives the object.
  static std::unique_ptr<WinsockClientThread> Make(
      const std::string& host, LazyLock& reply_lock,
      const NetworkSettings& settings = TheNetworkSettings(), WinsockClient::Seams seams = {});
  ~WinsockClientThread() override;

  // Each returns the index that stands for the request (the equal request it duplicates when it
  // was dropped); QueueConnect returns -1 while a connect is still pending. A request with a
  // destination supersedes every unfinished earlier one with the same destination, so that only
  // the reply last asked for is waited for and stored.
  int32_t QueueConnect();
  int32_t QueueDisconnect();
  int32_t QueueKeepAlive();
  int32_t QueueGetText(int32_t uid, std::string* destination, TextRequestNote* note = nullptr);
  int32_t QueueSendFile(const std::string& file_name);
  int32_t QueueGetFile(const std::string& file_name);
  int32_t QueueGetDrawFileList(std::string* destination);

  // The unfinished requests for destination are not run, or their replies are thrown away.
  void Supersede(const std::string* destination);

  // The index the next queued request gets.
  int32_t QueueLength() const;
  // The index of the next request to run; -1 until the worker has started.
  int32_t NextIndex() const;
  // False for an index never queued; a dropped finished request reads done and not succeeded.
  bool FlagsAt(int32_t index, RequestFlags& flags) const;
  LinkStatus Status() const;
  const std::string& Host() const { return host_; }
  // "\t<index>) Type: <code> Past: <0|1> Current: <0|1> Success: <0|1>"; "" outside the queue.
  std::string DescribeRequest(int32_t index) const;
  // The requests held now, finished ones included: bounded by kKeptFinished plus those waiting.
  int32_t HeldRequests() const;

  // Builds the client; for StopOnDestroy only: Make starts the worker once the object is whole.
  WinsockClientThread(const std::string& host, LazyLock& reply_lock,
                      const NetworkSettings& settings, WinsockClient::Seams seams);

 protected:
  uint32_t Run(int32_t parameter) override;
  void WakeForStop() override;

 private:
  int32_t Enqueue(ClientRequest request);
  // Under lock_: the request at the index, nullptr when it is not held.
  ClientRequest* Held(int32_t index);
  const ClientRequest* Held(int32_t index) const;
  bool Execute(ClientRequest& request);
  bool RunConnect();
  bool RunKeepAlive();
  // Sends the question, receives one text and stores it in the request's destination unless the
  // request was superseded meanwhile. A failed exchange ends the connection and makes it again.
  bool FetchText(const ClientRequest& request, const std::string& question, const char* tag,
                 const char* write_failure, const char* read_failure, const char* no_destination);
  // Under the reply lock: whether the request still stands (is not superseded).
  bool Stands(const ClientRequest& request) const;
  void RefreshStatus();  // under lock_

  const std::string host_;
  LazyLock& replyLock_;
  WinsockClient client_;
  std::deque<ClientRequest> requests_;  // indices firstIndex_ onwards
  int32_t firstIndex_ = 0;
  CountedSemaphore semaphore_{0};
  int32_t nextIndex_ = -1;
  bool connectQueued_ = false;
  mutable LazyLock lock_;
  LinkStatus status_;
};

// The name under which the server keeps an uploaded save file: "Viewer\Zodu\" + the save folder
// (folder) + "\" + the last part of the local path.
std::string SaveFileUploadName(const std::string& path, const std::string& unused,
                               const std::string& folder);
