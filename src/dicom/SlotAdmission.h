// dicom/SlotAdmission.h
// Who of the new associations waiting for a slot gets one, who waits on and who is refused, when
// the receiver's slots are taken, and whose slot it takes. The receiver asks it each time a
// newcomer comes, a slot is freed or a holder may give way (SlotAdmission::Judge); it decides from
// what it is told and holds nothing.
//
// A newcomer's address holds n: its slots plus the newcomers of that address waiting ahead of it.
// A holder "may give way" when it has held its slot the whole give-way stretch and brought fewer
// than the give-way bytes in it, or has brought nothing at all since it took its slot for a few
// seconds. The rules, in order, for each newcomer in the order they came:
//   free slot                                                   -> takes it
//   its address gave way to another within the stretch          -> refused
//   a holder it may displace may give way                       -> takes its slot (ranked below)
//   a holder it may displace, but none may give way yet, or a
//   slot taken by one coming or going (it may come free)        -> waits (at most kMostWaiting)
//   none it may displace, but another of its address waits
//   ahead, or it waited already, and a holder it could
//   displace were its address holding none                      -> waits on (parallel
//                                                                  associations of a sender)
//   none it may displace                                        -> refused
// It may displace a holder that brought no object while any such holds a slot, else any holder,
// and only from an address holding at least n + 2 slots, or any address when n is 0 (so that
// giving way never leaves the one address poorer than the other, and crowds from few addresses
// do not cut each other in turn). Ranked: no object before an object, then the address holding
// most slots, then the longest-served.
//
// Cases (holders as address:objects, "*" may give way; line of newcomers) -> verdicts:
//   A:0* A:0* B:1         ; C          -> C takes an A slot
//   A:0  A:0  B:1         ; C          -> C waits (the A ones are young)
//   A:0* A:0* B:0* B:0*   ; A          -> A refused (2 < 1 + 2 and n is not 0)
//   D:0* E:0* F:0* G:0*   ; L          -> L takes D's (echo-holders each alone at an address)
//   L:1* L:1* L:1* D:0 E:0; M          -> M waits: storers stay while idlers hold slots
//   L:1  A:0* ...         ; L, L       -> the first L takes A's, the second waits behind it
//   A:0  A:0  A:0 A:0     ; C, C       -> both C wait
//   A:0* A:0* B:0* B:0*   ; A (waited) -> A waits on: the address's associations wait alike
// Stateless; any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Newcomers that wait for a slot at once, each holding a receiving thread: room for the parallel
// associations of a few senders beside a crowd's.
constexpr std::size_t kMostWaiting = 32;

struct SlotHolder {
  std::string address;
  bool stored_object = false;  // brought at least one object whole
  bool may_give_way = false;
  std::chrono::steady_clock::time_point since;  // took its slot
};

struct SlotNewcomer {
  std::string address;
  bool address_gave_way_lately = false;  // an association of its address gave way within the stretch
  bool waited = false;  // told to wait before
};

struct SlotVerdict {
  enum Kind { kTakeFreeSlot, kTakeSlotOf, kWait, kRefuse } kind = kRefuse;
  std::size_t holder = 0;  // kTakeSlotOf: its index among the holders
};

class SlotAdmission {
 public:
  // One verdict for each newcomer of the line (oldest first): each takes what those before it
  // left. free_slots: slots no one holds; in_transit: slots taken by associations not among the
  // holders, that are taking or giving back theirs.
  static std::vector<SlotVerdict> Judge(const std::vector<SlotHolder>& holders, int free_slots,
                                        const std::vector<SlotNewcomer>& line, int in_transit = 0);
};
