#include "dicom/RequestGate.h"

#include <dcmtk/dcmnet/dul.h>

#include <algorithm>

#include "dicom/ReceiverLog.h"
#include "platform/WaitingConnections.h"

namespace {
constexpr std::size_t kPduHeaderBytes = 6;  // type, reserved, 32-bit length
constexpr unsigned char kAssociateRequestType = 0x01;
// How long the gate waits at most before it looks for connections past their time-out.
constexpr int kLongestWaitMs = 250;
}  // namespace

std::size_t RequestBytesToWaitFor(const std::string& first_bytes, std::size_t longest_request, bool tls) {
  if (tls) return 1;
  if (first_bytes.size() < kPduHeaderBytes) return kPduHeaderBytes;
  if (static_cast<unsigned char>(first_bytes[0]) != kAssociateRequestType) return kPduHeaderBytes;
  std::size_t length = 0;
  for (std::size_t i = 2; i < kPduHeaderBytes; ++i)
    length = (length << 8) | static_cast<unsigned char>(first_bytes[i]);
  if (longest_request > 0 && length > longest_request) return kPduHeaderBytes;
  return std::min(kPduHeaderBytes + length, kEnoughOfALongRequest);
}

void RequestGate::Start(int listener, std::chrono::seconds request_timeout, bool tls) {
  listener_ = listener;
  request_timeout_ = request_timeout;
  tls_ = tls;
  longest_request_ = dcmAssociatePDUSizeLimit.get();
  platform::SetNonBlocking(listener_);
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

bool RequestGate::Next(Connection& connection) {
  std::unique_lock<std::mutex> hold(mutex_);
  ready_wake_.wait(hold, [this] { return stopping_ || !ready_.empty(); });
  if (stopping_) return false;
  connection = ready_.front();
  ready_.pop_front();
  return true;
}

void RequestGate::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  ready_wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (const Held& held : held_) platform::CloseConnection(held.connection.socket);
  held_.clear();
  std::lock_guard<std::mutex> hold(mutex_);
  for (const Connection& connection : ready_) platform::CloseConnection(connection.socket);
  ready_.clear();
}

void RequestGate::Run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (stopping_) return;
    }
    std::vector<int> sockets = {listener_};
    for (const Held& held : held_) sockets.push_back(held.connection.socket);
    for (const platform::SocketActivity& activity : platform::WaitForActivity(sockets, kLongestWaitMs)) {
      if (activity.socket == listener_) continue;
      const auto found = std::find_if(held_.begin(), held_.end(), [&](const Held& held) {
        return held.connection.socket == activity.socket;
      });
      if (found != held_.end() && !KeepHolding(*found, activity.ended)) held_.erase(found);
    }
    AcceptWaiting();
    CloseExpired();
    FlushReceiverLog();
  }
}

void RequestGate::AcceptWaiting() {
  for (;;) {
    Held held{{}, std::chrono::steady_clock::now()};
    bool too_many_files = false;
    held.connection.socket = platform::AcceptWaiting(listener_, held.connection.peer, too_many_files);
    if (held.connection.socket < 0) {
      if (!too_many_files || held_.empty()) return;
      CloseOldest("the program has no descriptor left for the newest");
      continue;
    }
    if (held_.size() >= kMostHeldConnections)
      CloseOldest(std::to_string(held_.size()) + " connections wait for their requests");
    held_.push_back(held);
    if (!KeepHolding(held_.back(), false)) held_.pop_back();
  }
}

bool RequestGate::KeepHolding(Held& held, bool ended) {
  const int socket = held.connection.socket;
  char first[6] = {};
  const long unread = platform::PeekWaiting(socket, first, sizeof first);
  const std::string first_bytes(first, static_cast<std::size_t>(std::clamp(unread, 0L, 6L)));
  const std::size_t needed = RequestBytesToWaitFor(first_bytes, longest_request_, tls_);
  if (unread > 0 && static_cast<std::size_t>(unread) >= needed) {
    platform::SetReadThreshold(socket, 1);  // DCMTK reads it as usual
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ready_.push_back(held.connection);
    }
    ready_wake_.notify_one();
    return false;
  }
  if (ended || unread < 0) {
    Close(held, "Connection closed before its association request (" + DescribePeer(held.connection.peer) + ")");
    return false;
  }
  // Woken again only once that much has come, or the peer ends the connection.
  platform::SetReadThreshold(socket, static_cast<int>(needed));
  return true;
}

void RequestGate::CloseExpired() {
  const auto now = std::chrono::steady_clock::now();
  const auto expired = [&](const Held& held) { return now - held.since >= request_timeout_; };
  for (const Held& held : held_)
    if (expired(held))
      Close(held, "Association Refused: no usable association request within " +
                      std::to_string(request_timeout_.count()) + " s (" + DescribePeer(held.connection.peer) + ")");
  held_.erase(std::remove_if(held_.begin(), held_.end(), expired), held_.end());
}

void RequestGate::Close(const Held& held, const std::string& line) {
  platform::CloseConnection(held.connection.socket);
  LogConnectionEvent(line);
}

void RequestGate::CloseOldest(const std::string& reason) {
  Close(held_.front(), "Association Refused: closed before its request, as " + reason + " (" +
                           DescribePeer(held_.front().connection.peer) + ")");
  held_.erase(held_.begin());
}
