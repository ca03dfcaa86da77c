// dicom/ReceiverLogBudget.h
// Which of the DICOM receiver's lines about associations and connections go into the program's
// log (ReceiverLog.h writes through these). A LineBudget lets a number of lines a minute through
// and counts the rest by kind; the first line after the minute (or Flush, or Restart) says how
// many of each were left out. NamedPeers tells how a line about a peer address passes: the first
// refusal of each address in a minute passes whatever the budget and every other bound (of up to
// kMostAddressesNamedPerMinute addresses; past them the refusals take the budget, and those left
// out are counted apart); the other lines about an address that stored an object pass whatever the
// budget up to a bound of their own a minute, each address's and all such addresses' together, and
// are left out past it. So a flood never hides who was shut out, and whoever floods, the log grows
// by a bounded number of lines a minute. Any thread; the time is passed in.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

// Addresses whose first refusal in a minute is written past the budget; the peer addresses that
// stored an object remembered.
constexpr std::size_t kMostAddressesNamedPerMinute = 1000;
constexpr std::size_t kMostStoringAddresses = 1000;
// Lines a minute about one address that stored an object, and about all of them, written past the
// budget.
constexpr int32_t kStorerLinesPerMinute = 10;
constexpr int32_t kAllStorersLinesPerMinute = 1000;

enum class PeerLineKind { kAcceptance, kRefusal, kAbort, kOther };
// From the line's start: "Association Accepted", "Association Rejected" or "Refused", "Association
// Aborted".
PeerLineKind KindOfPeerLine(const std::string& line);

// How a line goes into the log.
enum class LinePass {
  kWithinBudget,       // while the minute's budget lasts
  kAlways,             // whatever the budget
  kPastStorerBound,    // about an address that stored an object, past its bound: left out, counted apart
  kPastNamedAddresses, // a refusal of an address past those named in the minute: while the budget
                       // lasts, and counted apart when left out
};

class LineBudget {
 public:
  using Clock = std::chrono::steady_clock;
  // what: of the summary, "<n> more lines about <what> were left out ..."; by_kind: the summary
  // counts each kind.
  LineBudget(int32_t lines_per_minute, const char* what, bool by_kind, Clock::time_point start);
  // Writes "StoreSCP: <line>" to the program's log as the pass allows; whether it did.
  bool Write(const std::string& line, LinePass pass, Clock::time_point now);
  // Writes the summary once the minute is over.
  void Flush(Clock::time_point now);
  // Writes the summary of the present minute now, and begins a new one.
  void Restart(Clock::time_point now);

 private:
  void RollOver(Clock::time_point now);     // once the minute is over; mutex_ held
  void BeginMinute(Clock::time_point now);  // mutex_ held

  const int32_t lines_per_minute_;
  const char* const what_;
  const bool by_kind_;
  std::mutex mutex_;
  Clock::time_point minute_start_;
  int32_t written_ = 0;
  std::array<int64_t, 4> left_out_{};   // by PeerLineKind
  int64_t left_out_about_storers_ = 0;  // of those, past the storers' bound
  int64_t left_out_unnamed_ = 0;        // of those, refusals of addresses past those named
};

class NamedPeers {
 public:
  using Clock = std::chrono::steady_clock;
  explicit NamedPeers(Clock::time_point start) : minute_start_(start) {}
  // Remembers that the address stored an object (the most recent kMostStoringAddresses).
  void NoteStoring(const std::string& address);
  // How a line of the kind about the address passes, counting it toward the bounds it passes by
  // (a storer's first refusal of the minute toward its own too). stored_object: the line is about
  // an association that stored one (its address is remembered as a storer's). Acceptances, and
  // lines naming no address, pass within the budget.
  LinePass Pass(const std::string& address, PeerLineKind kind, bool stored_object, Clock::time_point now);
  // Forgets every address, and begins a new minute.
  void Restart(Clock::time_point now);

 private:
  struct Storer {
    std::list<std::string>::iterator recency;
    int32_t lines = 0;  // written past the budget in the present minute
  };
  void Remember(const std::string& address);  // mutex_ held
  void RollOver(Clock::time_point now);       // once the minute is over; mutex_ held

  std::mutex mutex_;
  std::list<std::string> recency_;  // storing addresses, most recent first
  std::map<std::string, Storer> storing_;
  Clock::time_point minute_start_;
  int32_t storer_lines_ = 0;       // of all storers, written past the budget in the present minute
  std::set<std::string> refused_;  // in the present minute
};
