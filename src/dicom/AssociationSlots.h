// dicom/AssociationSlots.h
// The DICOM receiver's book of its connections and association slots: each connection a receiving
// thread serves, from its hand-over to its drop; the associations each peer address holds; the
// slots and the line of new associations waiting for one. A new association takes a free slot or,
// every slot being taken, the slot of one that brings little and gives way to it (cut, with a line
// naming both), or waits in line while one may come to; SlotAdmission.h judges who. The slot so
// freed is kept for the one it was cut for. Each watchdog turn (Watch) samples what every
// association brings and cuts the requests and associations past their deadline and the
// associations below the least transfer rate, each with a line naming its peer (ReceiverLog.h).
//
// Owned by the receiver. A receiving thread touches only the entry of the socket it serves: a
// socket number that DCMTK closed early may come again with another connection before its thread
// forgets it. Watch runs on the watchdog's thread; Start on the receiver's while no receiving
// thread runs; Stop on any. Other threads shut a socket down only while it is tracked, under the
// book's lock: it must be forgotten before it is closed. The rules are read afresh at each use, so
// that a changed setting holds from the next.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/LazyLock.h"
#include "dicom/ReceiverLog.h"
#include "dicom/SlotAdmission.h"

// How often the receiver's watchdog calls Watch; a new association waiting is judged again as
// often, since holders come to be able to give way as their samples age.
constexpr auto kWatchdogTurn = std::chrono::milliseconds(250);

// The receiver's settings that the book follows.
struct SlotRules {
  int32_t max_associations = 0;
  int32_t max_per_peer = 0;
  int32_t request_timeout = 0;       // seconds from the connection to its association request
  int32_t association_deadline = 0;  // seconds one association may last
  // While an object arrives, at least these bytes in each stretch of these seconds; 0 bytes: no
  // check.
  int32_t min_transfer_bytes = 0;
  int32_t min_transfer_seconds = 0;
  // A holder that brought fewer than these bytes in the last stretch of these seconds may give way;
  // 0 bytes: none ever does.
  int32_t give_way_bytes = 0;
  int32_t give_way_seconds = 0;
};

class AssociationSlots {
 public:
  using Clock = std::chrono::steady_clock;

  // rules: called at each use, from any thread of the receiver, with the book's locks held.
  explicit AssociationSlots(std::function<SlotRules()> rules);
  ~AssociationSlots();
  AssociationSlots(const AssociationSlots&) = delete;
  AssociationSlots& operator=(const AssociationSlots&) = delete;

  // Lets new associations take slots, at most limit at once (and at most the rules' limit).
  void Start(int32_t limit);
  // Lowers that limit while running (the associations past it keep their slots); any thread.
  void Lower(int32_t limit);
  // Shuts down every tracked socket, and each one tracked from now until Start; the associations
  // waiting for a slot stop waiting.
  void Stop();
  // Slots taken at this moment, also those kept for an association the holder was cut for.
  int32_t Active() const { return active_.load(); }

  // ---- The calling receiving thread's own connection
  // Registers a handed-over connection's socket with the deadline of its request and its peer
  // (DescribePeer), then, once the association request is read, with the association's deadline.
  void Track(int socket, const std::string& peer, Clock::time_point request_deadline);
  void TrackAssociation(int socket, const std::string& peer);
  void Forget(int socket);  // before the socket is closed
  // Shuts the socket's connection down, marked as cut by the receiver (its own line says why).
  void Cut(int socket);
  // Whether the receiver cut the socket's connection (and logged why).
  bool WasCut(int socket);
  // The association's acceptance line, when the log left it out, to be written with its first
  // stored (or refused) object.
  void RememberAcceptance(int socket, const HeldBackLine& line);
  // Counts an object the association brought whole; the acceptance line left out, "" once written.
  HeldBackLine CountStored(int socket);
  // The acceptance line left out, "" once written, for an object it brought that was refused.
  HeldBackLine TakeAcceptance(int socket);
  // Starts or ends the rate check of the association while an object arrives.
  void MarkObjectArriving(int socket, bool arriving);

  // ---- Slots, taken and released by the receiving thread serving the association
  // Counts an association of the peer address when it has room; false when it has none.
  bool TakePeerSlot(const std::string& address);
  void ReleasePeerSlot(const std::string& address);
  // Takes a slot for a new association from the address, as SlotAdmission judges it: a free one,
  // or the one of an association cut for it, which no other may take, waiting for it in line while
  // one may come to give way (newcomer: DescribePeer, for the give-way line). Whether it took one.
  bool TakeSlot(const std::string& newcomer, const std::string& address, int socket);
  // Gives the slot back, or to the new association it was cut for while that one waits.
  void ReleaseSlot(int socket);

  // ---- The watchdog's turn
  // Samples what each association in its slot brings, and cuts the requests and associations past
  // their deadline and the associations below the least rate, each with its line.
  void Watch(Clock::time_point now);

 private:
  // A tracked connection, as the watchdog sees it.
  struct Tracked {
    std::thread::id owner;  // the receiving thread serving it
    Clock::time_point deadline;  // of its request until it has come, then of the association
    std::string peer;  // DescribePeer
    bool requesting = true;  // DCMTK reads its association request
    bool object_arriving = false;
    Clock::time_point stretch_start;  // of the present rate stretch
    int64_t stretch_start_bytes = 0;  // received on the socket when it began
    bool in_slot = false;  // holds an association slot
    std::string address;   // the peer's numeric address, once in its slot
    Clock::time_point slot_since;
    int64_t slot_start_bytes = -1;  // received on the socket when it took its slot
    int32_t stored = 0;  // objects it brought whole
    // Bytes received on the socket, sampled since it took its slot, none older than needed to
    // tell what came in the last give-way stretch.
    std::deque<std::pair<Clock::time_point, int64_t>> received;
    HeldBackLine acceptance_left_out;  // its acceptance line, when the log's budget left it out
    bool cut = false;  // the receiver cut it, and said so
  };
  // A new association waiting for a slot, from its coming until it takes one or goes.
  struct Waiting {
    uint64_t claim;
    std::string address;
    std::string newcomer;  // DescribePeer, for the give-way line
    enum State { kWaiting, kPassedOn, kGranted, kRefused } state = kWaiting;  // kPassedOn: one was cut for it
    bool waited = false;  // told to wait at least once
  };

  // The entry of the socket that the calling thread serves; nullptr when none. sockets_lock_ held.
  Tracked* OwnTracked(int socket);
  // Marks the socket's association as holding a slot from now on. sockets_lock_ not held.
  void EnterSlot(int socket, const std::string& address);
  // Judges the line of new associations still waiting and acts on the verdicts. slot_mutex_ held.
  void AdmitWaiting();
  // Cuts the association for the newcomer, with a line naming both; its slot goes to the newcomer.
  // slot_mutex_ and sockets_lock_ held.
  void GiveWay(int socket, Tracked& victim, const Waiting& newcomer, const std::vector<SlotHolder>& holders,
               const SlotRules& rules);
  // The bytes the association brought in the last give-way stretch (since it took its slot when
  // younger); -1 when the system cannot tell.
  static int64_t BroughtWithin(const Tracked& tracked, int socket);
  // Whether the association has fallen below the least rate (ending the stretch when it is over).
  static bool BelowLeastRate(Tracked& tracked, int socket, Clock::time_point now, const SlotRules& rules);

  const std::function<SlotRules()> rules_;
  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> active_{0};
  std::atomic<int32_t> limit_{0};
  LazyLock sockets_lock_;  // guards open_sockets_ and peer_associations_
  std::map<int, Tracked> open_sockets_;  // by socket
  std::map<std::string, int32_t> peer_associations_;  // peer address -> associations served
  std::mutex slot_mutex_;  // guards the claims below; taken before sockets_lock_, never inside it
  std::condition_variable slot_freed_;  // an association gave its slot back, or Stop
  uint64_t last_claim_ = 0;
  // In the order they came; a list: each waiting thread keeps its own entry's place.
  std::list<Waiting> line_;
  std::map<std::string, Clock::time_point> gave_way_at_;  // by address, the last time
  // The receiving thread of each association cut for a claim (not its socket, whose number
  // DCMTK's abort may free before the thread gives the slot back) -> the claim.
  std::map<std::thread::id, uint64_t> cut_for_;
};
