/*
 * Limits how many lines a minute reach the program's log and keeps count of the rest.
 * NamedPeers::Pass turns a line's kind and address into a LinePass, by which LineBudget::Write
 * then writes the line or counts it as left out. Minutes are not those of the wall clock: a new
 * one begins with the first call made at least a minute after the last began. Each object guards
 * its state with its own mutex.
 */
#include "dicom/ReceiverLogBudget.h"

#include "core/Log.h"

PeerLineKind KindOfPeerLine(const std::string& line) {
  // rfind from position 0 can match only at the start, so the prefix is tested without searching
  // the whole line.
  const auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
  if (starts("Association Accepted")) return PeerLineKind::kAcceptance;
  if (starts("Association Rejected") || starts("Association Refused")) return PeerLineKind::kRefusal;
  if (starts("Association Aborted")) return PeerLineKind::kAbort;
  return PeerLineKind::kOther;
}

LineBudget::LineBudget(int32_t lines_per_minute, const char* what, bool by_kind, Clock::time_point start)
    : lines_per_minute_(lines_per_minute), what_(what), by_kind_(by_kind), minute_start_(start) {}

bool LineBudget::Write(const std::string& line, LinePass pass, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Done first, so the summary of a finished minute comes before this line, and the line is
  // measured against the new minute.
  RollOver(now);
  if (pass == LinePass::kPastStorerBound || (pass != LinePass::kAlways && written_ >= lines_per_minute_)) {
    ++left_out_[static_cast<std::size_t>(KindOfPeerLine(line))];
    // Adds 1 or 0. The line is already in left_out_, so this counter and the next are parts of
    // that total, not additions to it.
    left_out_about_storers_ += pass == LinePass::kPastStorerBound;
    left_out_unnamed_ += pass == LinePass::kPastNamedAddresses;
    return false;
  }
  // Lines passed by kAlways count too: with a limit of 60 and 60 written, a kAlways line is still
  // written and makes it 61, while a kWithinBudget line is left out.
  ++written_;
  Log("StoreSCP: " + line);
  return true;
}

void LineBudget::Flush(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  RollOver(now);
}

void LineBudget::Restart(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  BeginMinute(now);
}

void LineBudget::RollOver(Clock::time_point now) {
  if (now - minute_start_ >= std::chrono::minutes(1)) BeginMinute(now);
}

void LineBudget::BeginMinute(Clock::time_point now) {
  int64_t total = 0;
  for (const int64_t count : left_out_) total += count;
  // A minute in which nothing was left out ends without a summary.
  if (total > 0) {
    std::string summary = "StoreSCP: " + std::to_string(total) + " more lines about " + what_ +
                          " were left out of the log in the last minute";
    const auto count = [&](PeerLineKind kind) { return std::to_string(left_out_[static_cast<std::size_t>(kind)]); };
    if (by_kind_)
      summary += ": " + count(PeerLineKind::kAcceptance) + " acceptances, " + count(PeerLineKind::kRefusal) +
                 " refusals, " + count(PeerLineKind::kAbort) + " aborts, " + count(PeerLineKind::kOther) + " other";
    if (left_out_about_storers_ > 0)
      summary += "; " + std::to_string(left_out_about_storers_) +
                 " of them about addresses that stored an object, past their own bound (" +
                 std::to_string(kStorerLinesPerMinute) + " lines a minute each, " +
                 std::to_string(kAllStorersLinesPerMinute) + " in all)";
    if (left_out_unnamed_ > 0)
      summary += "; " + std::to_string(left_out_unnamed_) + " of them refusals of addresses past the " +
                 std::to_string(kMostAddressesNamedPerMinute) + " whose first refusal in the minute was written";
    // Logged with mutex_ held, so no line of the new minute from this budget can come before the
    // summary.
    Log(summary);
  }
  minute_start_ = now;
  written_ = 0;
  left_out_ = {};
  left_out_about_storers_ = 0;
  left_out_unnamed_ = 0;
}

void NamedPeers::NoteStoring(const std::string& address) {
  std::lock_guard<std::mutex> hold(mutex_);
  Remember(address);
}

LinePass NamedPeers::Pass(const std::string& address, PeerLineKind kind, bool stored_object, Clock::time_point now) {
  // An acceptance left out is written with its association's first stored object.
  if (kind == PeerLineKind::kAcceptance || address.empty()) return LinePass::kWithinBudget;
  std::lock_guard<std::mutex> hold(mutex_);
  RollOver(now);
  // Comes before the lookup, so an address storing its first object is already judged by the
  // storers' bound.
  if (stored_object) Remember(address);
  const auto storer = storing_.find(address);
  // To be called only when storer was found, as it writes through the iterator.
  const auto count_storer_line = [&] {
    ++storer->second.lines;
    ++storer_lines_;
  };
  // An address's first refusal is named before any bound is asked: whoever else floods, the
  // operator hears of each sender shut out.
  bool unnamed = false;
  if (kind == PeerLineKind::kRefusal && refused_.count(address) == 0) {
    if (refused_.size() < kMostAddressesNamedPerMinute) {
      refused_.insert(address);
      // Counted but not checked: a storer that has used its 10 lines still gets its first refusal
      // written, which makes 11.
      if (storer != storing_.end()) count_storer_line();
      return LinePass::kAlways;
    }
    unnamed = true;
  }
  if (storer != storing_.end()) {
    // Either bound is enough to leave the line out, so many storers together can exhaust the
    // common one before each reaches its own.
    if (storer->second.lines >= kStorerLinesPerMinute || storer_lines_ >= kAllStorersLinesPerMinute)
      return LinePass::kPastStorerBound;
    count_storer_line();
    return LinePass::kAlways;
  }
  return unnamed ? LinePass::kPastNamedAddresses : LinePass::kWithinBudget;
}

// Keeps recency_ and storing_ holding the same addresses, each map entry pointing at its list
// node.
void NamedPeers::Remember(const std::string& address) {
  const auto found = storing_.find(address);
  if (found != storing_.end()) {
    // splice moves the node without copying it, so the iterator kept in storing_ stays valid.
    recency_.splice(recency_.begin(), recency_, found->second.recency);
    return;
  }
  recency_.push_front(address);
  storing_[address].recency = recency_.begin();
  if (storing_.size() > kMostStoringAddresses) {
    // The map entry goes first because the list node supplies its key. The address just added is
    // at the front, so it is not the one dropped.
    storing_.erase(recency_.back());
    recency_.pop_back();
  }
}

void NamedPeers::Restart(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  recency_.clear();
  storing_.clear();
  storer_lines_ = 0;
  refused_.clear();
  minute_start_ = now;
}

void NamedPeers::RollOver(Clock::time_point now) {
  if (now - minute_start_ < std::chrono::minutes(1)) return;
  minute_start_ = now;
  // Only the counts start again; the addresses stay known as storers into the next minute, until
  // pushed out by newer ones or cleared by Restart.
  for (auto& storer : storing_) storer.second.lines = 0;
  storer_lines_ = 0;
  refused_.clear();
}
