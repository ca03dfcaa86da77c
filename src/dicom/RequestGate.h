// dicom/RequestGate.h
// Holds the DICOM receiver's new connections, all on one thread, until each has sent its whole
// association request: only then does a receiving thread take it (Next), so that connections that
// stay silent, send part of their request or close before it hold no receiving thread and no
// association slot, however many there are. The gate reads each request itself (JudgeRequest says
// when it is whole) and hands its bytes on with the connection; under TLS, whose request comes
// only after the handshake, it hands a connection on at its first byte and the receiver bounds
// the rest. A held connection is closed, with one line naming its peer (ReceiverLog.h), when its
// peer ends it before its request, when its request has not come whole within the request
// time-out, when its first PDU is no association request or is longer than DCMTK takes (with an
// A-ABORT), or when it is the oldest of kMostHeldConnections, or of those holding
// kMostRequestBytesHeld, and another comes.
//
// A connection the process has no descriptor left for is taken on a descriptor kept in reserve
// and refused at once with an A-ASSOCIATE-RJ (transient, local limit exceeded; under TLS it is
// closed) and a line naming its peer and the reason, so that its sender is told and need not wait.
//
// Owned by the receiver: Start and Stop on the receiver's thread, Next from the receiving threads.
// The listening socket stays the caller's; Stop expects it shut down first, which wakes the gate.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Connections held at once; past it the oldest is closed for the newest.
constexpr std::size_t kMostHeldConnections = 512;
// Bytes of requests held at once; past it the oldest connection holding some is closed.
constexpr std::size_t kMostRequestBytesHeld = 64 << 20;

// What the gate does with a connection, from the bytes of it read so far.
struct RequestVerdict {
  enum Kind { kWait, kWhole, kRefuse } kind;
  std::size_t needed;    // kWait: the bytes the request has in all (a PDU header's 6 until known)
  std::string refusal;   // kRefuse: what is wrong, for the log
  unsigned char reason;  // kRefuse: the A-ABORT's reason (PS3.8: 1 unrecognized, 2 unexpected, 6 invalid parameter)
};
// From the first bytes of a plain connection and the longest request DCMTK takes.
RequestVerdict JudgeRequest(const std::string& bytes, std::size_t longest_request);

class RequestGate {
 public:
  struct Connection {
    int socket = -1;
    std::string peer;  // numeric address
    std::chrono::steady_clock::time_point since;  // accepted
    std::string request;  // the association request's bytes, read by the gate ("" under TLS)
  };

  RequestGate() = default;
  ~RequestGate() { Stop(); }
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // Starts taking connections from the listening socket (made non-blocking). wanted: called on
  // the gate's thread when a connection is ready and no caller of Next waits for one.
  void Start(int listener, std::chrono::seconds request_timeout, bool tls, std::function<void()> wanted);
  enum class Waited { kConnection, kIdle, kStopping };
  // Waits at most idle for the next connection whose request has come (kConnection: the caller
  // then owns the socket); kStopping once stopping.
  Waited Next(Connection& connection, std::chrono::milliseconds idle);
  // Wakes the callers of Next, joins the gate's thread and closes every connection not taken.
  void Stop();

 private:
  void Run();
  // One wait for the sockets, and what came: requests read, connections taken, the overdue closed.
  void Turn();
  void AcceptWaiting();
  // Takes the newest connection on the reserve descriptor and refuses it; false when there is
  // none (or no reserve).
  bool RefuseForWantOfDescriptors(const std::string& reason);
  // Reads what has come, then hands the connection on, keeps holding it (true) or closes it.
  bool KeepHolding(Connection& held, bool ended);
  // Under TLS: hands the connection on at its first byte.
  bool KeepHoldingSecure(Connection& held, bool ended);
  void HandOn(Connection& held);
  void CloseExpired();
  void Close(const Connection& held, const std::string& line);
  void CloseOldest(const std::string& reason, bool holding_bytes);
  std::size_t RequestBytesHeld() const;

  int listener_ = -1;
  std::chrono::seconds request_timeout_{5};
  bool tls_ = false;
  std::size_t longest_request_ = 0;
  std::function<void()> wanted_;
  int reserve_ = -1;  // a descriptor kept for refusing a connection when none is left
  bool listener_resting_ = false;  // left out of one wait: its connection cannot be taken yet
  bool told_waiting_ = false;  // the log says connections wait for a descriptor
  std::thread thread_;
  std::vector<Connection> held_;  // the gate's thread only, oldest first

  std::mutex mutex_;  // guards the members below
  std::condition_variable ready_wake_;
  std::deque<Connection> ready_;
  int waiting_ = 0;  // callers of Next waiting
  bool stopping_ = false;
};
