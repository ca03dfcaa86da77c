/*
 * Runs a single-threaded loop that waits on the listener and the held sockets, reads what has
 * come, accepts new connections and closes those that are overdue or over the limits. A connection
 * starts in held_, which the gate's thread uses without a lock, and moves through HandOn into
 * ready_, which mutex_ guards and Next empties. KeepHolding returns false once it has handed on or
 * closed a connection, and its caller must then remove the entry. When descriptors run out, the
 * oldest held connection gives way first, then the reserve descriptor is used.
 */
#include "dicom/RequestGate.h"

#include <dcmtk/dcmnet/dul.h>

#include <algorithm>
#include <new>
#include <utility>

#include "dicom/ReceiverLog.h"
#include "platform/FileSystem.h"
#include "platform/WaitingConnections.h"

namespace {
constexpr std::size_t kPduHeaderBytes = 6;  // type, reserved, 32-bit length
constexpr unsigned char kAssociateRequestType = 0x01;
// How long the gate waits at most before it looks for connections past their time-out.
constexpr int kLongestWaitMs = 250;
// The most the gate waits for before it reads: the kernel holds only so much for a connection that
// nobody reads (some 64 KiB), and a request may be longer.
constexpr std::size_t kReadStep = 16 * 1024;

std::string Hex(unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// " (<n> bytes of it came)" or " (<n> of <whole> bytes)" for a connection that sent part of its
// request, "" for one that sent nothing.
std::string BytesCame(const RequestGate::Connection& held, std::size_t whole) {
  if (held.request.empty()) return "";
  const std::string came = std::to_string(held.request.size());
  return whole > 0 ? " (" + came + " of " + std::to_string(whole) + " bytes)" : " (" + came + " bytes of it came)";
}

// An A-ABORT from the service provider with the reason.
std::string AbortPdu(unsigned char reason) {
  // Built from a list of characters, since a plain literal would end at its first zero byte.
  return std::string{'\x07', '\0', '\0', '\0', '\0', '\x04', '\0', '\0', '\x02', static_cast<char>(reason)};
}

// An A-ASSOCIATE-RJ: rejected-transient (2) by the service provider's presentation function (3),
// local limit exceeded (2): the sender may try again later.
std::string LocalLimitRejectPdu() { return std::string{'\x03', '\0', '\0', '\0', '\0', '\x04', '\0', '\x02', '\x03', '\x02'}; }
}  // namespace

RequestVerdict JudgeRequest(const std::string& bytes, std::size_t longest_request) {
  if (bytes.size() < kPduHeaderBytes) return {RequestVerdict::kWait, kPduHeaderBytes, "", 0};
  const auto type = static_cast<unsigned char>(bytes[0]);
  // Types 2 to 7 are known PDUs out of place and give reason 2; others give 1. So 0x04 yields 2
  // and 0x47 yields 1.
  if (type != kAssociateRequestType)
    return {RequestVerdict::kRefuse, 0, "its first PDU (type " + Hex(type) + ") is no association request",
            static_cast<unsigned char>(type >= 0x02 && type <= 0x07 ? 2 : 1)};
  // The length is big-endian: bytes 00 00 01 00 give 256, so the whole request is 262 bytes.
  std::size_t length = 0;
  for (std::size_t i = 2; i < kPduHeaderBytes; ++i) length = (length << 8) | static_cast<unsigned char>(bytes[i]);
  // A limit of 0 means none. Checking as soon as the header is there refuses an overlong request
  // before its body is read.
  if (longest_request > 0 && length > longest_request)
    return {RequestVerdict::kRefuse, 0,
            "its association request of " + std::to_string(length) + " bytes is longer than the " +
                std::to_string(longest_request) + " taken",
            6};
  const std::size_t whole = kPduHeaderBytes + length;
  return {bytes.size() >= whole ? RequestVerdict::kWhole : RequestVerdict::kWait, whole, "", 0};
}

void RequestGate::Start(int listener, std::chrono::seconds request_timeout, bool tls, std::function<void()> wanted) {
  // These fields are set before the thread starts, which is why the gate can read them without the
  // lock.
  listener_ = listener;
  request_timeout_ = request_timeout;
  tls_ = tls;
  wanted_ = std::move(wanted);
  longest_request_ = dcmAssociatePDUSizeLimit.get();
  // AcceptWaiting keeps accepting until nothing is left, so a blocking listener would stall the
  // gate on its last call.
  platform::SetNonBlocking(listener_);
  if (reserve_ < 0) reserve_ = platform::ReserveDescriptor();
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

RequestGate::Waited RequestGate::Next(Connection& connection, std::chrono::milliseconds idle) {
  std::unique_lock<std::mutex> hold(mutex_);
  ++waiting_;
  const bool woken = ready_wake_.wait_for(hold, idle, [this] { return stopping_ || !ready_.empty(); });
  --waiting_;
  // Stopping wins over a ready connection; those still queued are closed by Stop.
  if (stopping_) return Waited::kStopping;
  if (!woken) return Waited::kIdle;
  connection = std::move(ready_.front());
  ready_.pop_front();
  return Waited::kConnection;
}

void RequestGate::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  ready_wake_.notify_all();
  // The join must come before held_ is touched, as no lock guards it. A second Stop, such as the
  // destructor's, finds no thread to join, empty lists and reserve_ at -1.
  if (thread_.joinable()) thread_.join();
  for (const Connection& held : held_) platform::CloseConnection(held.socket);
  held_.clear();
  std::lock_guard<std::mutex> hold(mutex_);
  for (const Connection& connection : ready_) platform::CloseConnection(connection.socket);
  ready_.clear();
  if (reserve_ >= 0) platform::CloseConnection(reserve_);
  reserve_ = -1;
}

void RequestGate::Run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (stopping_) return;
    }
    try {
      Turn();
    } catch (const std::bad_alloc&) {
      // The requests held are what this thread's memory goes to: they are let go, and the gate
      // goes on taking connections.
      for (const Connection& held : held_)
        Close(held, "Association Refused: memory ran out before its request (" + DescribePeer(held.peer) + ")");
      held_.clear();
    }
  }
}

void RequestGate::Turn() {
  std::vector<int> sockets;
  if (!listener_resting_) sockets.push_back(listener_);
  listener_resting_ = false;
  for (const Connection& held : held_) sockets.push_back(held.socket);
  for (const platform::SocketActivity& activity : platform::WaitForActivity(sockets, kLongestWaitMs)) {
    // The listener needs no handling here, as AcceptWaiting runs on every turn, even one that left
    // the listener out of the wait.
    if (activity.socket == listener_) continue;
    // Looked up by socket, because each erase shifts the entries behind it.
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const Connection& held) { return held.socket == activity.socket; });
    if (found != held_.end() && !KeepHolding(*found, activity.ended)) held_.erase(found);
  }
  AcceptWaiting();
  CloseExpired();
  // This ends because each pass drops a connection that holds bytes, so the sum falls every time.
  while (RequestBytesHeld() > kMostRequestBytesHeld)
    CloseOldest(std::to_string(RequestBytesHeld()) + " bytes of requests wait already", true);
  FlushReceiverLog();
}

void RequestGate::AcceptWaiting() {
  for (;;) {
    Connection held;
    held.since = std::chrono::steady_clock::now();
    bool too_many_files = false;
    held.socket = platform::AcceptWaiting(listener_, held.peer, too_many_files);
    if (held.socket < 0) {
      // A negative socket without the flag means there is nothing to take now.
      if (!too_many_files) return;
      const std::string reason = platform::LastSystemError();
      // Closing a held connection frees a descriptor, so the accept is tried again.
      if (!held_.empty()) {
        CloseOldest("the program has no descriptor left for the newest", false);
        continue;
      }
      if (RefuseForWantOfDescriptors(reason)) continue;
      // Its connection stays in the system's queue until a descriptor comes free; the next
      // wait leaves the listener out, or this thread would spin on it.
      listener_resting_ = true;
      if (!told_waiting_)
        LogConnectionEvent("Connections wait: the program has no descriptor left to take them (" + reason + ")", "");
      told_waiting_ = true;
      return;
    }
    told_waiting_ = false;
    // Room is made before the newcomer is added, so held_ does not grow past its limit.
    if (held_.size() >= kMostHeldConnections)
      CloseOldest(std::to_string(held_.size()) + " connections wait for their requests", false);
    held_.push_back(std::move(held));
    // Its request may already have arrived, in which case it is handed on without another wait.
    // Being the last entry, it can be popped.
    if (!KeepHolding(held_.back(), false)) held_.pop_back();
  }
}

bool RequestGate::RefuseForWantOfDescriptors(const std::string& reason) {
  if (reserve_ < 0) reserve_ = platform::ReserveDescriptor();
  if (reserve_ < 0) return false;
  // Giving up the reserve frees one descriptor for the accept below. If another thread takes it
  // first, the accept fails and the result is false.
  platform::CloseConnection(reserve_);
  Connection newest;
  bool too_many_files = false;
  newest.socket = platform::AcceptWaiting(listener_, newest.peer, too_many_files);
  if (newest.socket >= 0) {
    if (!tls_) platform::SendWithoutWaiting(newest.socket, LocalLimitRejectPdu());  // under TLS, the close says it
    // What it sent is read first, so that closing sends no reset that could overtake the answer.
    char unread[kReadStep];
    // At most four steps of 16 KiB are read, so a peer that keeps sending cannot hold the gate
    // here.
    for (int step = 0; step < 4 && platform::ReadWaiting(newest.socket, unread, sizeof unread) > 0; ++step) {
    }
    Close(newest, "Association Refused: the program has no descriptor left for it (" + reason + ") (" +
                      DescribePeer(newest.peer) + ")");
  }
  // Taken back only after the refused connection is closed; should that fail, the next call tries
  // again.
  reserve_ = platform::ReserveDescriptor();
  return newest.socket >= 0;
}

bool RequestGate::KeepHolding(Connection& held, bool ended) {
  if (tls_) return KeepHoldingSecure(held, ended);
  RequestVerdict verdict = JudgeRequest(held.request, longest_request_);
  bool open = true;
  while (verdict.kind == RequestVerdict::kWait) {
    char bytes[kReadStep];
    // Reads no further than the request's end, so later bytes stay in the socket for whoever takes
    // the connection. For a 262-byte request it asks for 6 bytes, then 256.
    const long count = platform::ReadWaiting(held.socket, bytes,
                                             std::min(sizeof bytes, verdict.needed - held.request.size()));
    // Zero means nothing more for now and leaves the connection open; a negative count means it is
    // over.
    open = count >= 0;
    if (count <= 0) break;
    held.request.append(bytes, static_cast<std::size_t>(count));
    verdict = JudgeRequest(held.request, longest_request_);
  }
  // Judged before the end of the connection is looked at, so a whole request is handed on even if
  // its peer has already ended.
  if (verdict.kind == RequestVerdict::kWhole) {
    HandOn(held);
    return false;
  }
  if (verdict.kind == RequestVerdict::kRefuse) {
    platform::SendWithoutWaiting(held.socket, AbortPdu(verdict.reason));
    Close(held, "Association Refused: " + verdict.refusal + " (" + DescribePeer(held.peer) + ")");
    return false;
  }
  if (!open || ended) {
    Close(held, "Connection closed before its association request" +
                    std::string(held.request.empty() ? "" : " had come whole") + BytesCame(held, verdict.needed) +
                    " (" + DescribePeer(held.peer) + ")");
    return false;
  }
  // Woken again once the rest, or a step of it, has come, or the peer ends the connection.
  platform::SetReadThreshold(held.socket, static_cast<int>(std::min(kReadStep, verdict.needed - held.request.size())));
  return true;
}

bool RequestGate::KeepHoldingSecure(Connection& held, bool ended) {
  char first = 0;
  // Peeked, not read, because the byte belongs to the TLS handshake that the receiver still has to
  // carry out.
  const long unread = platform::PeekWaiting(held.socket, &first, 1);
  if (unread > 0) {
    HandOn(held);
    return false;
  }
  if (ended || unread < 0) {
    Close(held, "Connection closed before its association request (" + DescribePeer(held.peer) + ")");
    return false;
  }
  platform::SetReadThreshold(held.socket, 1);
  return true;
}

void RequestGate::HandOn(Connection& held) {
  platform::SetReadThreshold(held.socket, 1);  // DCMTK reads the rest as usual
  bool unserved = false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The socket now belongs to the queue; the moved-from entry must be erased by the caller, not
    // closed.
    ready_.push_back(std::move(held));
    // With one caller waiting, the first ready connection is served by it; a second makes 2 > 1
    // and asks for another thread.
    unserved = ready_.size() > static_cast<std::size_t>(waiting_);
  }
  ready_wake_.notify_one();
  // Called after mutex_ is released, so the callback can take its time without blocking Next.
  if (unserved && wanted_) wanted_();
}

void RequestGate::CloseExpired() {
  // One reading of the clock serves both passes. With a second reading, an entry expiring in
  // between would be erased without its socket being closed.
  const auto now = std::chrono::steady_clock::now();
  const auto expired = [&](const Connection& held) { return now - held.since >= request_timeout_; };
  for (const Connection& held : held_)
    if (expired(held))
      Close(held, "Association Refused: no usable association request within " +
                      std::to_string(request_timeout_.count()) + " s" + BytesCame(held, 0) + " (" +
                      DescribePeer(held.peer) + ")");
  held_.erase(std::remove_if(held_.begin(), held_.end(), expired), held_.end());
}

void RequestGate::Close(const Connection& held, const std::string& line) {
  // Leaves the entry in held_; removing it is up to the caller.
  platform::CloseConnection(held.socket);
  LogConnectionEvent(line, held.peer);
}

void RequestGate::CloseOldest(const std::string& reason, bool holding_bytes) {
  // held_ is oldest first, so the first match is the oldest. With holding_bytes, silent
  // connections are passed over, as closing them would free no request bytes.
  const auto oldest = std::find_if(held_.begin(), held_.end(), [&](const Connection& held) {
    return !holding_bytes || !held.request.empty();
  });
  if (oldest == held_.end()) return;
  Close(*oldest, "Association Refused: closed before its request, as " + reason + " (" +
                     DescribePeer(oldest->peer) + ")");
  held_.erase(oldest);
}

std::size_t RequestGate::RequestBytesHeld() const {
  std::size_t bytes = 0;
  // Summed afresh on each call, so no running total has to be kept in step with reads and closes.
  for (const Connection& held : held_) bytes += held.request.size();
  return bytes;
}
