// dicom/ReceiverLogBudget.h
// Which of the DICOM receiver's lines about associations and connections go into the program's
// log (ReceiverLog.h writes through these). A LineBudget lets a number of lines a minute through
// and counts the rest by kind; the first line after the minute (or Flush) says how many of each
// were left out. NamedPeers tells which lines pass whatever the budget: those about a peer address
// that stored an object, and the first refusal of each address in a minute. Any thread; the time
// is passed in.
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

enum class PeerLineKind { kAcceptance, kRefusal, kAbort, kOther };
// From the line's start: "Association Accepted", "Association Rejected" or "Refused", "Association
// Aborted".
PeerLineKind KindOfPeerLine(const std::string& line);

class LineBudget {
 public:
  using Clock = std::chrono::steady_clock;
  // what: of the summary, "<n> more lines about <what> were left out ..."; by_kind: the summary
  // counts each kind.
  LineBudget(int32_t lines_per_minute, const char* what, bool by_kind, Clock::time_point start);
  // Writes "StoreSCP: <line>" to the program's log while the minute's budget lasts, or always;
  // whether it did.
  bool Write(const std::string& line, bool always, Clock::time_point now);
  // Writes the summary once the minute is over.
  void Flush(Clock::time_point now);

 private:
  void RollOver(Clock::time_point now);  // mutex_ held

  const int32_t lines_per_minute_;
  const char* const what_;
  const bool by_kind_;
  std::mutex mutex_;
  Clock::time_point minute_start_;
  int32_t written_ = 0;
  std::array<int64_t, 4> left_out_{};  // by PeerLineKind
};

class NamedPeers {
 public:
  using Clock = std::chrono::steady_clock;
  explicit NamedPeers(Clock::time_point start) : minute_start_(start) {}
  // Remembers that the address stored an object (the most recent kMostStoringAddresses).
  void NoteStoring(const std::string& address);
  // Whether a line of the kind about the address passes whatever the budget; a refusal counts as
  // the address's one of the minute.
  bool MustWrite(const std::string& address, PeerLineKind kind, Clock::time_point now);

 private:
  std::mutex mutex_;
  std::list<std::string> recency_;  // storing addresses, most recent first
  std::map<std::string, std::list<std::string>::iterator> storing_;
  Clock::time_point minute_start_;
  std::set<std::string> refused_;  // in the present minute
};
