// dicom/ReceiverLog.h
// Where the DICOM receiver's lines go. Each goes to DCMTK's logger "dcmtk.apps.storescp" at its
// level, as DCMTK's own tools write them, and never to the console. The acceptances, refusals and
// aborts (LogPeerEvent, LogConnectionEvent), and every warning and error of the receiver and of
// DCMTK's network layer, also go to the program's log as "StoreSCP: <line>"; a warning or error on
// an association's thread is followed there by the peer that the thread's ReceiverPeerScope names.
// So that a flood of peers cannot grow the program's log without bound, it takes at most
// kAssociationLinesPerMinute lines a minute about associations and kConnectionLinesPerMinute about
// connections that never made a request (the cheapest flood, which must not crowd out the
// others): the lines past that are counted, and the first line written after the minute (or
// FlushReceiverLog) says how many were left out, of each kind (acceptances, refusals, aborts,
// other). Lines about stored objects, each of which a real sender brought, are always written and
// count toward neither; so are the first refusal of each address in the minute, whatever else
// floods (of at most kMostAddressesNamedPerMinute addresses; the refusals of others left out are
// counted apart), and the refusals and aborts of a peer address that has stored an object up to a
// bound of their own a minute (kStorerLinesPerMinute for each address, kAllStorersLinesPerMinute
// for all; ReceiverLogBudget.h), the rest of which the summary counts apart: a flood of
// associations never hides who was shut out, whoever floods, nor grows the log without bound.
// Any thread.
#pragma once

#include <cstdint>
#include <string>

// A line the budget left out, which may be written later: stamped then with the time it happened.
struct HeldBackLine {
  std::string line;  // "" when none
  int64_t time = 0;  // Now64
};

constexpr int32_t kAssociationLinesPerMinute = 600;
constexpr int32_t kConnectionLinesPerMinute = 60;

// Sets the loggers up; once per process, any thread.
void RouteReceiverMessages();
// An acceptance, a refusal or an abort of an association, naming its peer; whether it went into
// the program's log. address: the peer's numeric address when known; stored_object: the
// association stored an object.
bool LogPeerEvent(const std::string& line, const std::string& address = "", bool stored_object = false);
// Remembers that the peer address stored an object (the most recent kMostStoringAddresses).
void NoteStoringPeer(const std::string& address);
// A stored object, or an object refused for want of room, descriptors or memory, naming its peer:
// every one a sender brought whole. Preceded by its association's acceptance when the budget left
// that out (held: stamped with its own time; nothing when held.line is "").
void LogStoreEvent(const std::string& line, const HeldBackLine& acceptance = {});
// A connection closed before it made a request, naming its peer; address: the peer's numeric
// address, whose first refusal of the minute is written as an association's is.
void LogConnectionEvent(const std::string& line, const std::string& address);
// Writes the count of lines left out once their minute is over, and the lines the program's log
// held while their file could not be opened.
void FlushReceiverLog();
// Writes the count of lines left out so far, and begins the budgets and the addresses named
// afresh: each run of the receiver has its own.
void RestartReceiverLog();
// "peer <address>, calling AE title <calling>, called AE title <called>" (the titles when known).
std::string DescribePeer(const std::string& address, const std::string& calling = "",
                         const std::string& called = "");

// Names the peer of the calling thread's association while it lives.
class ReceiverPeerScope {
 public:
  explicit ReceiverPeerScope(std::string peer);
  ~ReceiverPeerScope();
  ReceiverPeerScope(const ReceiverPeerScope&) = delete;
  ReceiverPeerScope& operator=(const ReceiverPeerScope&) = delete;

  // The innermost scope's peer on the calling thread, "" when there is none.
  static const std::string& Current();

 private:
  std::string peer_;
  ReceiverPeerScope* previous_;
};
