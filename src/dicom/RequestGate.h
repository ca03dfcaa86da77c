// dicom/RequestGate.h
// Holds the DICOM receiver's new connections, all on one thread, until each has sent its
// association request: only then does a receiving thread take it (Next), so that connections that
// stay silent, drip their request or close before it hold no receiving thread and no association
// slot, however many there are. RequestBytesToWaitFor says when enough has come. A held
// connection is closed, with one line (ReceiverLog.h), when its peer ends it before its request,
// when its request has not come within the request time-out, or when it is the oldest of
// kMostHeldConnections and another comes.
//
// Owned by the receiver: Start and Stop on the receiver's thread, Next from the receiving threads.
// The listening socket stays the caller's; Stop expects it shut down first, which wakes the gate.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Connections held at once; past it the oldest is closed for the newest.
constexpr std::size_t kMostHeldConnections = 512;
// A request longer than this is taken once this much of it has come (the receiving thread reads
// the rest within the request time-out): the kernel need not hold more for a connection.
constexpr std::size_t kEnoughOfALongRequest = 64 * 1024;

// The unread bytes a new connection must have before a receiving thread takes it, from its first
// bytes (up to the 6 of a PDU header) and the longest request taken (larger ones DCMTK refuses
// from the header): a whole A-ASSOCIATE-RQ, or the header alone of a PDU that is no request or
// is too long (DCMTK refuses those at once), or 1 byte under TLS, whose request comes only after
// the handshake.
std::size_t RequestBytesToWaitFor(const std::string& first_bytes, std::size_t longest_request, bool tls);

class RequestGate {
 public:
  struct Connection {
    int socket = -1;
    std::string peer;  // numeric address
  };

  RequestGate() = default;
  ~RequestGate() { Stop(); }
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // Starts taking connections from the listening socket (made non-blocking).
  void Start(int listener, std::chrono::seconds request_timeout, bool tls);
  // Waits for the next connection whose request has come; false once stopping. The caller then
  // owns the socket.
  bool Next(Connection& connection);
  // Wakes the callers of Next, joins the gate's thread and closes every connection not taken.
  void Stop();

 private:
  struct Held {
    Connection connection;
    std::chrono::steady_clock::time_point since;
  };

  void Run();
  void AcceptWaiting();
  // Hands the connection on, keeps holding it (true) or closes it.
  bool KeepHolding(Held& held, bool ended);
  void CloseExpired();
  void Close(const Held& held, const std::string& line);
  void CloseOldest(const std::string& reason);

  int listener_ = -1;
  std::chrono::seconds request_timeout_{5};
  bool tls_ = false;
  std::size_t longest_request_ = 0;
  std::thread thread_;
  std::vector<Held> held_;  // the gate's thread only, oldest first

  std::mutex mutex_;  // guards the members below
  std::condition_variable ready_wake_;
  std::deque<Connection> ready_;
  bool stopping_ = false;
};
