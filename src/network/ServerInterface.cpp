/*
 * Turns one call into one queued request a host and reads the outcome back from the client
 * threads. FanOut stores each client's request index at that client's place in lastRequest_;
 * AllRequestsDone and AnyRequestSucceeded compare those indexes with the clients' progress, so
 * they speak of the latest stored request and not of earlier ones. Stopping goes through StopAll,
 * which gives the threads one common deadline and hands those that run on to a list that outlives
 * the facade.
 */
#include "network/ServerInterface.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/PortConfig.h"
#include "network/ViewerHostList.h"

LazyLock& ReplyLock() {
  static LazyLock lock;
  return lock;
}

ServerInterface*& TheServerInterface() {
  static ServerInterface* server = nullptr;
  return server;
}

void ResetServerLink(ServerInterface*& slot, ServerInterfaceOptions options) {
  // The destructor alone would stop the threads without queuing a disconnect on the connected
  // hosts.
  if (slot != nullptr) slot->DisconnectAll();
  delete slot;
  slot = new ServerInterface(std::move(options));
  slot->ConnectAll();
}

ServerInterface::ServerInterface(ServerInterfaceOptions options) : options_(std::move(options)) {
  const std::string base = options_.baseFolder.empty() ? BaseFolder() : options_.baseFolder;
  const std::string path = ViewerHostListPath(base);
  const ViewerHostList list = ReadViewerHostList(path);
  // A missing list or a bad count returns before a client is made: such a facade has no hosts, its
  // requests do nothing and AnyRequestSucceeded stays false. A short list goes on, so the hosts it
  // did give get their clients, but the updater is left out below.
  switch (list.status) {
    case ViewerHostList::Status::kMissing: Log(path + " does not exist"); return;
    case ViewerHostList::Status::kBadCount:
      Log("Bogus ZorvaneCount (" + IntToString(list.count) + ")");
      return;
    case ViewerHostList::Status::kShort:
      Log("Couldn't load Zorvane host (" + IntToString(list.linesRead) + ")");
      break;
    case ViewerHostList::Status::kComplete: break;
  }
  for (const std::string& host : list.hosts) {
    WinsockClient::Seams seams =
        options_.seamsFor ? options_.seamsFor(host) : WinsockClient::Seams{};
    clients_.push_back(
        WinsockClientThread::Make(host, ReplyLock(), options_.settings, std::move(seams)));
    clients_.back()->SetStopTimeout(options_.stopTimeoutMs);
    lastRequest_.push_back(0);
  }
  if (list.status == ViewerHostList::Status::kComplete) {
    RunnerOptions runner = options_.runnerOptions;
    // A folder set in the runner's own options wins; otherwise the updater works in the same
    // folder as the host list.
    if (runner.baseFolder.empty()) runner.baseFolder = options_.baseFolder;
    runner_ = std::make_unique<CThread::StopOnDestroy<Runner>>(std::move(runner));
  }
}

ServerInterface::~ServerInterface() { StopAll(); }

namespace {
// Threads that did not stop in time (a look-up or a connect cannot be woken) keep their objects
// here, never destroyed, since destroying one would wait for its thread after all.
std::vector<std::unique_ptr<CThread>>& LeftBehind() {
  // Held by a plain pointer, so that program exit runs no destructor on the vector and thus none
  // on its threads.
  static auto* threads = new std::vector<std::unique_ptr<CThread>>;
  return *threads;
}

// Stops the thread within what is left until the deadline; false when it ran on.
bool StopBefore(CThread& thread, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The time left is raised to 0 before the cast, since -1 ms as an unsigned number would be a
  // wait of 4294967295 ms. With 2000 ms in all and a first thread that took 1500, the second is
  // given 500.
  thread.SetStopTimeout(static_cast<uint32_t>(std::max<int64_t>(0, left.count())));
  thread.Stop(true);
  return !thread.HasUnfinishedRuns();
}

// The move leaves the caller's pointer null. StopAll relies on that to find the clients it must
// erase, and IsUpdateRunning and PerformUpdate take a null runner_ as no updater.
template <class Thread>
void LeaveBehind(std::unique_ptr<Thread>& thread, const std::string& what) {
  Log(what + " did not stop in time and is left behind");
  LeftBehind().push_back(std::move(thread));
}
}  // namespace

// Runs a second time when the destructor follows DisconnectAll. Threads left behind the first time
// are no longer held here by then, so they are not waited for again.
void ServerInterface::StopAll() {
  // Every thread is asked first, so that all of them stop within one time-out together.
  for (auto& client : clients_) client->RequestStop();
  if (runner_ != nullptr) runner_->RequestStop();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.stopTimeoutMs);
  for (auto& client : clients_) {
    if (client != nullptr && !StopBefore(*client, deadline))
      LeaveBehind(client, "The client thread of " + client->Host());
  }
  // The other methods dereference each client without a null test, so the pointers that
  // LeaveBehind emptied must go before StopAll returns.
  clients_.erase(std::remove(clients_.begin(), clients_.end(), nullptr), clients_.end());
  lastRequest_.resize(clients_.size());
  if (runner_ != nullptr && !StopBefore(*runner_, deadline)) LeaveBehind(runner_, "The update thread");
}

template <class Queue>
void ServerInterface::FanOut(Queue queue) {
  for (std::size_t i = 0; i < clients_.size(); ++i) lastRequest_[i] = queue(*clients_[i]);
}

// Looks at the outcome straight after queuing, without a wait. True needs a connect already
// carried out by then, so false does not mean that the connects failed. KeepAliveAll works the
// same way.
bool ServerInterface::ConnectAll() {
  FanOut([](WinsockClientThread& client) { return client.QueueConnect(); });
  return AnyRequestSucceeded();
}

bool ServerInterface::KeepAliveAll() {
  FanOut([](WinsockClientThread& client) { return client.QueueKeepAlive(); });
  return AnyRequestSucceeded();
}

bool ServerInterface::DisconnectAll() {
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    if (clients_[i]->Status().connected) lastRequest_[i] = clients_[i]->QueueDisconnect();
  }
  StopAll();
  return true;
}

// Sleeps before the first look, so even a facade without hosts spends one turn here. After the
// last turn the waiting ends but nothing is withdrawn: a slow transfer may still finish after
// false was returned.
bool ServerInterface::WaitForTransfer() {
  for (int32_t turn = 0; turn < kMaxWaitTurns; ++turn) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitTurnMs));
    if (AllRequestsDone()) break;
  }
  return AnyRequestSucceeded();
}

bool ServerInterface::SendFile(const std::string& file_name) {
  FanOut([&](WinsockClientThread& client) { return client.QueueSendFile(file_name); });
  return WaitForTransfer();
}

bool ServerInterface::GetFile(const std::string& file_name) {
  LogBegin("Get File: " + file_name);
  FanOut([&](WinsockClientThread& client) { return client.QueueGetFile(file_name); });
  const bool succeeded = WaitForTransfer();
  LogEnd("Get File: " + file_name);
  return succeeded;
}

bool ServerInterface::GetText(int32_t uid, std::string* destination, TextRequestNote* note) {
  FanOut([&](WinsockClientThread& client) { return client.QueueGetText(uid, destination, note); });
  return AnyRequestSucceeded();
}

void ServerInterface::GetDrawFileList(std::string* destination) {
  FanOut([&](WinsockClientThread& client) { return client.QueueGetDrawFileList(destination); });
}

// Queued text requests hold the address of destination after GetText has returned, so this must
// come before that string is destroyed.
void ServerInterface::DropTextRequests(std::string* destination) {
  for (auto& client : clients_) client->Supersede(destination);
}

bool ServerInterface::IsUpdateRunning() const {
  return runner_ != nullptr && (runner_->updating || runner_->IsRunning());
}

void ServerInterface::PerformUpdate() {
  const bool allowed =
      options_.shouldUpdate ? options_.shouldUpdate() : ThePortConfig().GetShouldUpdate();
  if (!allowed) return;
  Log("Performing Update");
  if (runner_ == nullptr || IsUpdateRunning()) return;
  if (const uint32_t failed = runner_->Start(0); failed != 0)
    Log("Update: its thread cannot be started (" + std::generic_category().message(static_cast<int>(failed)) +
        "); no update in this run");
}

bool ServerInterface::IsConnected() const {
  for (const auto& client : clients_) {
    if (client->Status().connected) return true;
  }
  return false;
}

int32_t ServerInterface::LinksMade() const {
  int32_t made = 0;
  for (const auto& client : clients_) made += client->Status().linksMade;
  return made;
}

bool ServerInterface::AllRequestsDone() const {
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    // A request is done once the client's next index has passed it: request 7 is pending at next
    // index 7 and done at 8. A client without a connection counts as done, so that a dead host
    // does not hold up WaitForTransfer for all its turns.
    if (clients_[i]->Status().connected && clients_[i]->NextIndex() <= lastRequest_[i])
      return false;
  }
  return true;
}

bool ServerInterface::AnyRequestSucceeded() const {
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    const int32_t index = lastRequest_[i];
    RequestFlags flags;
    // An index of -1 is never looked up, and flags is read after FlagsAt has reported success. The
    // connection is not asked about, so a request that succeeded before its link was lost still
    // counts.
    if (index != -1 && index < clients_[i]->NextIndex() && clients_[i]->FlagsAt(index, flags) &&
        flags.succeeded)
      return true;
  }
  return false;
}

std::string ServerInterface::GetStatusText() const {
  std::string text;
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    // Taken once a client, so that the parts of a line come from one reading while the client's
    // thread goes on changing them.
    const LinkStatus status = clients_[i]->Status();
    text += IntToString(static_cast<int32_t>(i + 1)) + ") " + clients_[i]->Host() + " (" +
            status.serverText + ":" + IntToString(status.port) + ") - ";
    if (status.connected)
      text += std::string("Connected and ") + (status.encrypted ? "Encrypted" : "Unencrypted");
    else
      text += "Not Connected ";
    text += "\n";
  }
  return text;
}

std::string ServerInterface::GetRequestListText() const {
  if (clients_.empty()) return "";
  const WinsockClientThread& first = *clients_.front();
  const int32_t length = first.QueueLength();
  const int32_t next = first.NextIndex();
  std::string text;
  // Both ends are included: with length 10 and next index 8 the lines run from 10 down to 3. With
  // both at 0 they run from 0 to -5, so DescribeRequest must accept negative indexes and the queue
  // length itself.
  for (int32_t index = length; index >= next - kHistoryLength; --index)
    text += first.DescribeRequest(index) + "\n";
  return text;
}
