/*
 * Serves one host's requests in order on a worker thread. The Queue methods turn a call into a
 * ClientRequest and hand it to Enqueue, which appends it under lock_ and signals the semaphore;
 * Run takes the request at nextIndex_, lets Execute work it through the client outside the lock,
 * and then records the outcome. Indexes keep counting while finished requests are dropped from the
 * front, so firstIndex_ ties an index to its place in requests_. Other threads read the link's
 * state from status_, which the worker copies from the client after each request.
 */
#include "network/WinsockClientThread.h"

#include <new>
#include <system_error>

#include "core/Log.h"
#include "core/ProgramGlobals.h"
#include "core/StringHelpers.h"
#include "platform/HostInfo.h"

namespace {
constexpr std::size_t kUserNameLimit = 127;

// The destination is compared by address, not by its text. The note takes no part, so a repeated
// text request with another note still counts as the same.
bool SameRequest(const ClientRequest& a, const ClientRequest& b) {
  return a.type == b.type && a.destination == b.destination && a.uid == b.uid &&
         a.fileName == b.fileName;
}

std::string LastPathPart(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

// The unnamed parameter is there to fit the naming function that SendFile takes. With the folder
// "F", "C:/a/b.txt" becomes "Viewer\Zodu\F\b.txt".
std::string SaveFileUploadName(const std::string& path, const std::string&,
                               const std::string& folder) {
  return "Viewer\\Zodu\\" + folder + "\\" + LastPathPart(path);
}

// Returns an object even when the thread did not start. Requests can still be queued then, but
// they stay unfinished, so a caller must not wait for their done flag without a limit.
std::unique_ptr<WinsockClientThread> WinsockClientThread::Make(const std::string& host,
                                                               LazyLock& reply_lock,
                                                               const NetworkSettings& settings,
                                                               WinsockClient::Seams seams) {
  std::unique_ptr<WinsockClientThread> thread =
      std::make_unique<CThread::StopOnDestroy<WinsockClientThread>>(host, reply_lock, settings,
                                                                    std::move(seams));
  if (const uint32_t failed = thread->Start(0); failed != 0)
    Log("Link to " + host + ": its thread cannot be started (" +
        std::generic_category().message(static_cast<int>(failed)) + "); nothing is sent to it in this run");
  return thread;
}

WinsockClientThread::WinsockClientThread(const std::string& host, LazyLock& reply_lock,
                                         const NetworkSettings& settings,
                                         WinsockClient::Seams seams)
    : host_(host), replyLock_(reply_lock), client_(host, settings, std::move(seams)) {}

WinsockClientThread::~WinsockClientThread() {
  // The worker has ended (StopOnDestroy); the client's destructor closes a link still up.
  semaphore_.Close();
  lock_.Destroy();
}

void WinsockClientThread::WakeForStop() {
  {
    // Only a request under way may block on the socket. An idle link is left whole, and so is a
    // disconnect under way (a goodbye and a close), so that the link closes with its goodbye; the
    // worker starts no request once the stop is asked for.
    ScopedLock guard(lock_);
    const ClientRequest* request = Held(nextIndex_);
    if (request != nullptr && request->running && request->type != RequestType::kDisconnect)
      client_.Interrupt();
  }
  semaphore_.Signal();
}

// Only the newest request is compared, and a running one still counts as open, so asking twice in
// a row yields the same index. The order A, B, A makes three requests, the first A being
// superseded if it has a destination and is not done.
int32_t WinsockClientThread::Enqueue(ClientRequest request) {
  int32_t index = 0;
  {
    ScopedLock guard(lock_);
    const bool duplicate =
        !requests_.empty() && !requests_.back().done && SameRequest(requests_.back(), request);
    if (!duplicate) {
      Supersede(request.destination);
      requests_.push_back(std::move(request));
    }
    index = firstIndex_ + static_cast<int32_t>(requests_.size()) - 1;
  }
  semaphore_.Signal();  // also for a duplicate: the worker makes one idle turn
  return index;
}

// A request already running is marked too: Run has read the flag by then, but FetchText asks
// Stands again before it stores the reply.
void WinsockClientThread::Supersede(const std::string* destination) {
  if (destination == nullptr) return;
  ScopedLock guard(lock_);  // re-entrant: Enqueue holds it already
  for (ClientRequest& earlier : requests_)
    if (!earlier.done && earlier.destination == destination) earlier.superseded = true;
}

// Returns -1 while connectQueued_ is up; RunConnect takes it down. The flag is tested and set
// under one hold of the lock, so two callers at once cannot both pass the test.
int32_t WinsockClientThread::QueueConnect() {
  ScopedLock guard(lock_);  // re-entrant: Enqueue takes it again
  if (connectQueued_) return -1;
  connectQueued_ = true;
  ClientRequest request;
  request.type = RequestType::kConnect;
  return Enqueue(std::move(request));
}

// Run ends after this request, so whatever is queued behind it is not carried out.
int32_t WinsockClientThread::QueueDisconnect() {
  ClientRequest request;
  request.type = RequestType::kDisconnect;
  return Enqueue(std::move(request));
}

int32_t WinsockClientThread::QueueKeepAlive() {
  ClientRequest request;
  request.type = RequestType::kKeepAlive;
  return Enqueue(std::move(request));
}

int32_t WinsockClientThread::QueueGetText(int32_t uid, std::string* destination,
                                          TextRequestNote* note) {
  ClientRequest request;
  request.type = RequestType::kGetText;
  request.uid = uid;
  request.destination = destination;
  request.note = note;
  return Enqueue(std::move(request));
}

int32_t WinsockClientThread::QueueSendFile(const std::string& file_name) {
  ClientRequest request;
  request.type = RequestType::kSendFile;
  request.fileName = file_name;
  return Enqueue(std::move(request));
}

int32_t WinsockClientThread::QueueGetFile(const std::string& file_name) {
  ClientRequest request;
  request.type = RequestType::kGetFile;
  request.fileName = file_name;
  return Enqueue(std::move(request));
}

int32_t WinsockClientThread::QueueGetDrawFileList(std::string* destination) {
  ClientRequest request;
  request.type = RequestType::kGetDrawFileList;
  request.destination = destination;
  return Enqueue(std::move(request));
}

int32_t WinsockClientThread::QueueLength() const {
  ScopedLock guard(lock_);
  return firstIndex_ + static_cast<int32_t>(requests_.size());
}

int32_t WinsockClientThread::NextIndex() const {
  ScopedLock guard(lock_);
  return nextIndex_;
}

int32_t WinsockClientThread::HeldRequests() const {
  ScopedLock guard(lock_);
  return static_cast<int32_t>(requests_.size());
}

// The caller must hold lock_, since both firstIndex_ and the size change under it. With
// firstIndex_ 5 and three requests held, index 7 is the last one, and 4 and 8 give null.
ClientRequest* WinsockClientThread::Held(int32_t index) {
  if (index < firstIndex_ || index >= firstIndex_ + static_cast<int32_t>(requests_.size()))
    return nullptr;
  return &requests_[static_cast<std::size_t>(index - firstIndex_)];
}

const ClientRequest* WinsockClientThread::Held(int32_t index) const {
  return const_cast<WinsockClientThread*>(this)->Held(index);
}

// An index below firstIndex_ belongs to a dropped request and reads as done without success,
// whatever its outcome was, so the outcome must be asked for before then. False means that the
// index has not been given out.
bool WinsockClientThread::FlagsAt(int32_t index, RequestFlags& flags) const {
  ScopedLock guard(lock_);
  if (index < 0 || index >= firstIndex_ + static_cast<int32_t>(requests_.size())) return false;
  const ClientRequest* request = Held(index);
  flags = request != nullptr ? RequestFlags{request->done, request->running, request->succeeded}
                             : RequestFlags{true, false, false};
  return true;
}

LinkStatus WinsockClientThread::Status() const {
  ScopedLock guard(lock_);
  return status_;
}

std::string WinsockClientThread::DescribeRequest(int32_t index) const {
  ScopedLock guard(lock_);
  const ClientRequest* request = Held(index);
  if (request == nullptr) return "";
  return "\t" + IntToString(index) + ") Type: " + IntToString(static_cast<int32_t>(request->type)) +
         " Past: " + BoolToString(request->done) + " Current: " + BoolToString(request->running) +
         " Success: " + BoolToString(request->succeeded);
}

// Runs on the worker with lock_ held. Between calls status_ is a snapshot: a link that drops
// during a request shows only when that request ends.
void WinsockClientThread::RefreshStatus() {
  status_.connected = client_.IsConnected();
  status_.encrypted = client_.IsEncrypted();
  status_.port = client_.Port();
  status_.linksMade = client_.LinksMade();
  status_.serverText = client_.ServerText();
}

uint32_t WinsockClientThread::Run(int32_t) {
  OpenThreadLog("WsCT", "Viewer/");
  Log("Version: " __DATE__ " " __TIME__);
  {
    ScopedLock guard(lock_);
    nextIndex_ = firstIndex_;
    RefreshStatus();
  }
  while (!StopRequested()) {
    ClientRequest* request = nullptr;
    bool superseded = false;
    {
      ScopedLock guard(lock_);
      if (StopRequested()) break;  // under the lock WakeForStop reads `running` under
      request = Held(nextIndex_);
      if (request != nullptr) {
        request->running = true;
        superseded = request->superseded;
      }
    }
    if (request != nullptr) {
      // Only the worker drops requests, and only finished ones, so the reference stays good. A
      // superseded request is not run: it finishes at once, failed.
      bool succeeded = false;
      try {
        // Runs without lock_, so that other threads can queue requests and ask for flags while the
        // network blocks.
        succeeded = !superseded && Execute(*request);
      } catch (const std::bad_alloc&) {
        LogWithoutAllocating({"Link to ", host_, ": memory ran out during a request; the request failed"});
      }
      // Read now, because the request may be dropped in the loop below.
      const bool disconnect = request->type == RequestType::kDisconnect;
      {
        ScopedLock guard(lock_);
        request->succeeded = succeeded;
        request->done = true;
        request->running = false;
        ++nextIndex_;
        // With a kKeptFinished of 3, finishing index 9 leaves 7, 8 and 9 in front of the requests
        // still to run.
        while (nextIndex_ - firstIndex_ > kKeptFinished) {
          requests_.pop_front();
          ++firstIndex_;
        }
        RefreshStatus();
      }
      if (disconnect) break;
    }
    semaphore_.Wait();
  }
  return 0;
}

bool WinsockClientThread::Execute(ClientRequest& request) {
  switch (request.type) {
    case RequestType::kConnect: return RunConnect();
    case RequestType::kDisconnect:
      if (client_.IsConnected()) client_.Disconnect();
      return !client_.IsConnected();
    case RequestType::kKeepAlive: return RunKeepAlive();
    case RequestType::kGetText:
      return FetchText(request, "Sending UID: " + IntToString(request.uid),
                       "WinsockClientThread::GetText", "Unable to Write Get Text",
                       "Unable to Read Get Text", "No Text Pointer? WTF?");
    case RequestType::kSendFile:
      return client_.SendFile(request.fileName, SaveFileUploadName, "",
                              TheProgramGlobals().SaveFolderName);
    case RequestType::kGetFile: return client_.GetFile(request.fileName);
    case RequestType::kGetDrawFileList: {
      std::string user;
      // A failed read sends an empty name, and a name of 200 bytes goes out as its first 127.
      if (!platform::ReadUserName(user)) user.clear();
      if (user.size() > kUserNameLimit) user.resize(kUserNameLimit);
      return FetchText(
          request, "Get Draw File List: " + user, "WinsockClientThread::GetDrawFileList",
          "Unable to Write for Get Draw File List", "Unable to Read Result from Get Draw File List",
          "No Get Draw File List Destination");
    }
  }
  return false;
}

bool WinsockClientThread::RunConnect() {
  if (!client_.IsConnected()) {
    client_.ResetLastError();
    client_.Connect(false, true);
  }
  ScopedLock guard(lock_);
  connectQueued_ = false;
  return client_.IsConnected();
}

bool WinsockClientThread::RunKeepAlive() {
  // A link that is down is not repaired in place: this request fails, and the connect runs later
  // as a request of its own.
  if (!client_.IsConnected()) {
    QueueConnect();
    return false;
  }
  client_.KeepAlive();
  return client_.IsConnected();
}

// Takes lock_ while FetchText holds replyLock_. Code that holds lock_ must therefore not wait for
// replyLock_, or the two threads could block each other.
bool WinsockClientThread::Stands(const ClientRequest& request) const {
  ScopedLock guard(lock_);
  return !request.superseded;
}

bool WinsockClientThread::FetchText(const ClientRequest& request, const std::string& question,
                                    const char* tag, const char* write_failure,
                                    const char* read_failure, const char* no_destination) {
  std::string reply;
  uint32_t refused_length = 0;
  const bool written = client_.SendText(question);
  if (!written || !client_.ReceiveText(reply, refused_length)) {
    LOG_FAILURE(tag, written ? read_failure : write_failure);
    {
      // Told before the link is made again, so that a waiting caller hears of it at once.
      ScopedLock guard(replyLock_);
      if (request.note != nullptr && Stands(request)) {
        if (refused_length != 0)
          *request.note = {false, refused_length, client_.TextLimit()};
        else
          request.note->failed = true;
      }
    }
    // After a failed exchange a late reply could be taken for the answer to the next question, so
    // the stream is not used again.
    if (client_.IsConnected()) client_.MakeAgain();
    return false;
  }
  // Tested only after the reply has been read, so that the reply does not stay in the stream for
  // the next request.
  if (request.destination == nullptr) {
    LOG_FAILURE(tag, no_destination);
    return false;
  }
  // Every host's answer is stored: of several hosts, the reader sees the one that came last. An
  // answer to a superseded request is thrown away here, its text freed with it.
  ScopedLock guard(replyLock_);
  if (!Stands(request)) return false;
  *request.destination = std::move(reply);
  return true;
}
