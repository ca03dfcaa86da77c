/*
 * Tracks the receiver's connections and decides who may hold one of a limited number of
 * association slots. A connection's thread tracks its socket, waits in TakeSlot until its entry in
 * the line is granted or refused, and gives the slot back with ReleaseSlot; Watch cuts those that
 * outlive their deadline or bring too little. sockets_lock_ guards the sockets and the counts per
 * address, slot_mutex_ the line and the claims. Where both are held, slot_mutex_ is taken first;
 * the other way round could deadlock.
 */
#include "dicom/AssociationSlots.h"

#include <algorithm>

#include "dicom/ReceiverLog.h"
#include "platform/SocketOptions.h"

namespace {
// How long past the give-way stretch a new association waits for a slot.
constexpr auto kFreeSlotWait = std::chrono::seconds(5);
// A holder that has brought nothing at all this long since it took its slot may give way before
// the stretch is over: a sender sends its first message at once.
constexpr auto kSilentGrace = std::chrono::seconds(3);
}  // namespace

AssociationSlots::AssociationSlots(std::function<SlotRules()> rules) : rules_(std::move(rules)) {}

AssociationSlots::~AssociationSlots() { sockets_lock_.Destroy(); }

void AssociationSlots::Start(int32_t limit) {
  limit_ = limit;
  stopping_ = false;
}

// Lowers the limit, never raises it. A failed exchange loads the current value into now: if
// Lower(6) finds that another thread has just set 4, 6 < 4 ends the loop and 4 stays.
void AssociationSlots::Lower(int32_t limit) {
  int32_t now = limit_.load();
  while (limit < now && !limit_.compare_exchange_weak(now, limit)) {
  }
}

void AssociationSlots::Stop() {
  {
    ScopedLock hold(sockets_lock_);
    // Set under the lock that Track holds for its own look at stopping_, so a socket is either in
    // the map for the loop below or shut down by Track.
    stopping_ = true;
    for (const auto& open : open_sockets_) platform::ShutdownSocket(open.first);
  }
  {
    // Nothing to do inside: a waiter that read stopping_ as false holds this mutex until it
    // sleeps, so taking it once makes sure that the notify reaches that waiter.
    std::lock_guard<std::mutex> hold(slot_mutex_);
  }
  slot_freed_.notify_all();
}

// ---- Connections
// ----------------------------------------------------------------------------------

void AssociationSlots::Track(int socket, const std::string& peer, Clock::time_point request_deadline) {
  ScopedLock hold(sockets_lock_);
  Tracked& tracked = open_sockets_[socket];
  // The system gives out socket numbers again, so whatever an earlier connection left under this
  // one is wiped.
  tracked = Tracked{};
  tracked.owner = std::this_thread::get_id();
  tracked.deadline = request_deadline;
  tracked.peer = peer;
  if (stopping_.load()) platform::ShutdownSocket(socket);
}

// Caller holds sockets_lock_, and the pointer is good only while it does. The owner check keeps a
// late call from touching another thread's connection that got the same socket number, so Track
// must run on the serving thread.
AssociationSlots::Tracked* AssociationSlots::OwnTracked(int socket) {
  const auto found = open_sockets_.find(socket);
  return found != open_sockets_.end() && found->second.owner == std::this_thread::get_id()
             ? &found->second
             : nullptr;
}

void AssociationSlots::TrackAssociation(int socket, const std::string& peer) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return;
  tracked->requesting = false;
  tracked->deadline = Clock::now() + std::chrono::seconds(rules_().association_deadline);
  tracked->peer = peer;
}

void AssociationSlots::Forget(int socket) {
  ScopedLock hold(sockets_lock_);
  if (OwnTracked(socket) != nullptr) open_sockets_.erase(socket);
}

void AssociationSlots::Cut(int socket) {
  ScopedLock hold(sockets_lock_);
  if (Tracked* tracked = OwnTracked(socket)) tracked->cut = true;
  if (socket >= 0) platform::ShutdownSocket(socket);
}

bool AssociationSlots::WasCut(int socket) {
  ScopedLock hold(sockets_lock_);
  const Tracked* tracked = OwnTracked(socket);
  return tracked != nullptr && tracked->cut;
}

void AssociationSlots::RememberAcceptance(int socket, const HeldBackLine& line) {
  ScopedLock hold(sockets_lock_);
  if (Tracked* tracked = OwnTracked(socket)) tracked->acceptance_left_out = line;
}

// Hands out the line kept by RememberAcceptance and leaves an empty one in its place, so neither
// the next object nor TakeAcceptance gets it again.
HeldBackLine AssociationSlots::CountStored(int socket) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return {};
  ++tracked->stored;
  NoteStoringPeer(tracked->address);
  return std::exchange(tracked->acceptance_left_out, {});
}

HeldBackLine AssociationSlots::TakeAcceptance(int socket) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  return tracked != nullptr ? std::exchange(tracked->acceptance_left_out, {}) : HeldBackLine{};
}

// Both the start and the end of an object open a new stretch, so time between objects does not
// count in BelowLeastRate.
void AssociationSlots::MarkObjectArriving(int socket, bool arriving) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return;
  tracked->object_arriving = arriving;
  tracked->stretch_start = Clock::now();
  tracked->stretch_start_bytes = platform::BytesReceived(socket);
}

// ---- Watchdog
// -------------------------------------------------------------------------------------

void AssociationSlots::Watch(Clock::time_point now) {
  const SlotRules rules = rules_();
  const auto give_way_stretch = std::chrono::seconds(rules.give_way_seconds);
  ScopedLock hold(sockets_lock_);
  for (auto& open : open_sockets_) {
    Tracked& tracked = open.second;
    // Its thread may not have called Forget yet; without this the same cut would be logged again
    // each turn.
    if (tracked.cut) continue;
    if (tracked.in_slot) {
      tracked.received.emplace_back(now, platform::BytesReceived(open.first));
      // With a stretch of 60 s and samples at 0, 20 and 40 s, at 85 s the one at 0 goes and the
      // one at 20 stays in front.
      while (tracked.received.size() > 1 && tracked.received[1].first <= now - give_way_stretch)
        tracked.received.pop_front();
    }
    if (tracked.deadline <= now && tracked.requesting) {
      LogPeerEvent("Association Refused: no usable association request within " +
                   std::to_string(rules.request_timeout) + " s (" + tracked.peer + ")");
      tracked.cut = true;
    } else if (tracked.deadline <= now) {
      LogPeerEvent("Association Aborted: it outlived its deadline of " + std::to_string(rules.association_deadline) +
                       " s (" + tracked.peer + ")",
                   tracked.address, tracked.stored > 0);
      tracked.cut = true;
    } else {
      tracked.cut = BelowLeastRate(tracked, open.first, now, rules);
    }
    if (tracked.cut) platform::ShutdownSocket(open.first);
  }
}

bool AssociationSlots::BelowLeastRate(Tracked& tracked, int socket, Clock::time_point now, const SlotRules& rules) {
  const int32_t least_bytes = rules.min_transfer_bytes;
  const auto stretch = std::chrono::seconds(rules.min_transfer_seconds);
  if (!tracked.object_arriving || least_bytes == 0 || now - tracked.stretch_start < stretch) return false;
  const int64_t received = platform::BytesReceived(socket);
  if (received < 0 || tracked.stretch_start_bytes < 0) return false;  // the system cannot tell
  const int64_t came = received - tracked.stretch_start_bytes;
  if (came < least_bytes) {
    LogPeerEvent("Association Aborted: " + std::to_string(came) + " bytes of an object came in " +
                     std::to_string(stretch.count()) + " s, fewer than the least " + std::to_string(least_bytes) +
                     " (" + tracked.peer + ")",
                 tracked.address, tracked.stored > 0);
    return true;
  }
  // Enough came, so the next stretch begins here with a count of its own: a fast start does not
  // make up for a later stall.
  tracked.stretch_start = now;
  tracked.stretch_start_bytes = received;
  return false;
}

// ---- Slots
// ----------------------------------------------------------------------------------------

bool AssociationSlots::TakePeerSlot(const std::string& address) {
  const int32_t most = rules_().max_per_peer;
  ScopedLock hold(sockets_lock_);
  // The lookup adds an entry of 0 for a new address; the erase below takes it out again when the
  // limit is 0, so refused addresses do not pile up.
  int32_t& count = peer_associations_[address];
  if (count >= most) {
    if (count == 0) peer_associations_.erase(address);
    return false;
  }
  ++count;
  return true;
}

void AssociationSlots::ReleasePeerSlot(const std::string& address) {
  ScopedLock hold(sockets_lock_);
  const auto found = peer_associations_.find(address);
  if (found != peer_associations_.end() && --found->second <= 0) peer_associations_.erase(found);
}

void AssociationSlots::ReleaseSlot(int socket) {
  {
    ScopedLock hold(sockets_lock_);
    // Out of the holders first, so that AdmitWaiting below does not weigh a slot that is being
    // given back.
    if (Tracked* tracked = OwnTracked(socket)) tracked->in_slot = false;
  }
  {
    std::lock_guard<std::mutex> hold(slot_mutex_);
    // GiveWay leaves under this thread's id the claim of the newcomer it was cut for. If that
    // newcomer has left the line, as after Stop, the slot is counted free instead.
    const auto cut = cut_for_.find(std::this_thread::get_id());
    const uint64_t claim = cut != cut_for_.end() ? cut->second : 0;
    if (cut != cut_for_.end()) cut_for_.erase(cut);
    const auto waiting = std::find_if(line_.begin(), line_.end(),
                                      [&](const Waiting& entry) { return entry.claim == claim; });
    if (claim != 0 && waiting != line_.end() && waiting->state == Waiting::kPassedOn)
      waiting->state = Waiting::kGranted;  // passed on: the count of slots taken stays
    else
      --active_;
    AdmitWaiting();
  }
  slot_freed_.notify_all();
}

int64_t AssociationSlots::BroughtWithin(const Tracked& tracked, int socket) {
  // The watchdog keeps first the newest sample that is a stretch old, or the one from the slot's start.
  const int64_t received = platform::BytesReceived(socket);
  if (received < 0 || tracked.received.empty() || tracked.received.front().second < 0) return -1;
  return received - tracked.received.front().second;
}

// Blocks until the entry is granted or refused, the time runs out or Stop is called. True means
// the slot is held and ReleaseSlot must follow on the same thread, since it finds the socket and
// the claim by thread id.
bool AssociationSlots::TakeSlot(const std::string& newcomer, const std::string& address, int socket) {
  const auto now = Clock::now();
  std::unique_lock<std::mutex> wait(slot_mutex_);
  const uint64_t claim = ++last_claim_;
  line_.push_back({claim, address, newcomer});
  // Long enough for a holder that took its slot just now to become one that may give way.
  const auto until = now + std::chrono::seconds(rules_().give_way_seconds) + kFreeSlotWait;
  for (;;) {
    AdmitWaiting();
    // Used again after the wait, while other threads add to and erase from line_, so line_ has to
    // be a container whose iterators survive that.
    const auto own = std::find_if(line_.begin(), line_.end(),
                                  [&](const Waiting& entry) { return entry.claim == claim; });
    const Waiting::State state = own->state;
    // Time running out ends only an entry still waiting; one that was passed a slot stays until
    // its victim lets go or Stop is called.
    const bool over = stopping_.load() || Clock::now() >= until;
    if (state == Waiting::kPassedOn)  // its victim gives the slot back once its thread sees the cut
      slot_freed_.wait(wait, [&] { return stopping_.load() || own->state == Waiting::kGranted; });
    if (own->state == Waiting::kGranted || state == Waiting::kRefused || state == Waiting::kPassedOn ||
        (over && state == Waiting::kWaiting)) {
      // When Stop ends the wait, the state is still kPassedOn and the answer is no; the victim's
      // ReleaseSlot then finds no entry and lowers active_ itself.
      const bool granted = own->state == Waiting::kGranted;
      if (granted) EnterSlot(socket, address);  // a holder from now on, where its entry counted till now
      line_.erase(own);
      return granted;
    }
    // Holders come to be able to give way as time passes: judged again each watchdog turn.
    slot_freed_.wait_until(wait, std::min(until, Clock::now() + kWatchdogTurn));
  }
}

void AssociationSlots::EnterSlot(int socket, const std::string& address) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return;
  tracked->in_slot = true;
  tracked->address = address;
  tracked->slot_since = Clock::now();
  tracked->slot_start_bytes = platform::BytesReceived(socket);
  tracked->received = {{tracked->slot_since, tracked->slot_start_bytes}};
}

// Caller holds slot_mutex_. The whole line is judged at once, so the thread that calls this may
// settle the entries of others too.
void AssociationSlots::AdmitWaiting() {
  std::vector<SlotNewcomer> newcomers;
  // Runs parallel to newcomers and, later, to verdicts: index i is the same entry in all three.
  std::vector<Waiting*> judged;
  const auto now = Clock::now();
  const SlotRules rules = rules_();
  const auto stretch = std::chrono::seconds(rules.give_way_seconds);
  for (Waiting& entry : line_) {
    if (entry.state != Waiting::kWaiting) continue;
    const auto gave_way = gave_way_at_.find(entry.address);
    newcomers.push_back(
        {entry.address, gave_way != gave_way_at_.end() && now - gave_way->second < stretch, entry.waited});
    judged.push_back(&entry);
  }
  if (judged.empty()) return;
  const int32_t least = rules.give_way_bytes;
  const auto silent_grace = std::min<Clock::duration>(kSilentGrace, stretch);
  ScopedLock hold(sockets_lock_);
  std::vector<SlotHolder> holders;
  std::vector<std::map<int, Tracked>::iterator> held;
  // With giving way switched off no holder is told of: a newcomer takes a free slot or is refused.
  for (auto open = open_sockets_.begin(); least > 0 && open != open_sockets_.end(); ++open) {
    const Tracked& tracked = open->second;
    if (!tracked.in_slot || tracked.cut) continue;
    const int64_t brought = BroughtWithin(tracked, open->first);
    const int64_t since_slot = platform::BytesReceived(open->first) - tracked.slot_start_bytes;
    const bool settled_and_little = now - tracked.slot_since >= stretch && brought >= 0 && brought < least;
    // The start count must not be negative: two readings of -1 differ by 0 and would pass for
    // silence.
    const bool silent = now - tracked.slot_since >= silent_grace && tracked.slot_start_bytes >= 0 && since_slot == 0;
    holders.push_back({tracked.address, tracked.stored > 0, settled_and_little || silent, tracked.slot_since});
    held.push_back(open);
  }
  // Those given a slot that have not yet taken it hold it already, young and without an object.
  for (const Waiting& entry : line_)
    if (least > 0 && (entry.state == Waiting::kPassedOn || entry.state == Waiting::kGranted))
      holders.push_back({entry.address, false, false, now});
  const int32_t limit = std::min(rules.max_associations, limit_.load());
  const int32_t active = active_.load();
  // Slots still counted in active_ whose holder is not in the list, such as one Watch has cut but
  // whose thread has not released it: 4 active with 3 holders gives 1.
  const int in_transit = std::max<int>(0, active - static_cast<int>(holders.size()));
  const std::vector<SlotVerdict> verdicts =
      SlotAdmission::Judge(holders, std::max(0, limit - active), newcomers, least > 0 ? in_transit : 0);
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    Waiting& entry = *judged[i];
    switch (verdicts[i].kind) {
      case SlotVerdict::kTakeFreeSlot:
        // Counted here and not when the waiting thread wakes, or another judgement in between
        // could give the same slot away twice.
        ++active_;
        entry.state = Waiting::kGranted;
        break;
      case SlotVerdict::kTakeSlotOf: {  // never one of those given a slot: none of them may give way
        // held matches holders by index only as far as the tracked sockets go; the entries added
        // from line_ lie behind its end, where at would throw.
        const auto victim = held.at(verdicts[i].holder);
        GiveWay(victim->first, victim->second, entry, holders, rules);
        entry.state = Waiting::kPassedOn;
        break;
      }
      case SlotVerdict::kWait: entry.waited = true; break;
      case SlotVerdict::kRefuse: entry.state = Waiting::kRefused; break;
    }
  }
  slot_freed_.notify_all();  // the others waiting look at their verdicts
}

// Caller holds both locks. The slot is not freed here: the victim's thread passes it on in
// ReleaseSlot, finding the newcomer's claim under its own id, and active_ does not change on the
// way.
void AssociationSlots::GiveWay(int socket, Tracked& victim, const Waiting& newcomer,
                               const std::vector<SlotHolder>& holders, const SlotRules& rules) {
  const auto slots = std::count_if(holders.begin(), holders.end(),
                                   [&](const SlotHolder& holder) { return holder.address == victim.address; });
  const int64_t brought = BroughtWithin(victim, socket);
  const std::string line =
      "Association Aborted: every slot is taken; it stored " + std::to_string(victim.stored) +
      " objects, its address holds " + std::to_string(slots) + " slots, and it brought " + std::to_string(brought) +
      " bytes in the last " + std::to_string(rules.give_way_seconds) + " s, fewer than " +
      std::to_string(rules.give_way_bytes) + ": it gives way to a new association (" + victim.peer +
      "; the new one: " + newcomer.newcomer + ")";
  LogPeerEvent(line, victim.address, victim.stored > 0);
  victim.cut = true;
  cut_for_[victim.owner] = newcomer.claim;
  const auto now = Clock::now();
  for (auto old = gave_way_at_.begin(); old != gave_way_at_.end();)  // only the last stretch counts
    old = now - old->second >= std::chrono::seconds(rules.give_way_seconds) ? gave_way_at_.erase(old)
                                                                            : std::next(old);
  // AdmitWaiting flags the address with this when it comes back as a newcomer within the stretch.
  gave_way_at_[victim.address] = now;
  platform::ShutdownSocket(socket);
}
