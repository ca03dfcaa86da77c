#include "dicom/ReceiverLogBudget.h"

#include "core/Log.h"

PeerLineKind KindOfPeerLine(const std::string& line) {
  const auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
  if (starts("Association Accepted")) return PeerLineKind::kAcceptance;
  if (starts("Association Rejected") || starts("Association Refused")) return PeerLineKind::kRefusal;
  if (starts("Association Aborted")) return PeerLineKind::kAbort;
  return PeerLineKind::kOther;
}

LineBudget::LineBudget(int32_t lines_per_minute, const char* what, bool by_kind, Clock::time_point start)
    : lines_per_minute_(lines_per_minute), what_(what), by_kind_(by_kind), minute_start_(start) {}

bool LineBudget::Write(const std::string& line, bool always, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  RollOver(now);
  if (written_ >= lines_per_minute_ && !always) {
    ++left_out_[static_cast<std::size_t>(KindOfPeerLine(line))];
    return false;
  }
  ++written_;
  Log("StoreSCP: " + line);
  return true;
}

void LineBudget::Flush(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  RollOver(now);
}

void LineBudget::RollOver(Clock::time_point now) {
  if (now - minute_start_ < std::chrono::minutes(1)) return;
  int64_t total = 0;
  for (const int64_t count : left_out_) total += count;
  if (total > 0) {
    std::string summary = "StoreSCP: " + std::to_string(total) + " more lines about " + what_ +
                          " were left out of the log in the last minute";
    const auto count = [&](PeerLineKind kind) { return std::to_string(left_out_[static_cast<std::size_t>(kind)]); };
    if (by_kind_)
      summary += ": " + count(PeerLineKind::kAcceptance) + " acceptances, " + count(PeerLineKind::kRefusal) +
                 " refusals, " + count(PeerLineKind::kAbort) + " aborts, " + count(PeerLineKind::kOther) + " other";
    Log(summary);
  }
  minute_start_ = now;
  written_ = 0;
  left_out_ = {};
}

void NamedPeers::NoteStoring(const std::string& address) {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = storing_.find(address);
  if (found != storing_.end()) recency_.erase(found->second);
  recency_.push_front(address);
  storing_[address] = recency_.begin();
  if (storing_.size() > kMostStoringAddresses) {
    storing_.erase(recency_.back());
    recency_.pop_back();
  }
}

bool NamedPeers::MustWrite(const std::string& address, PeerLineKind kind, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (storing_.count(address) != 0) return true;
  if (kind != PeerLineKind::kRefusal) return false;
  if (now - minute_start_ >= std::chrono::minutes(1)) {
    minute_start_ = now;
    refused_.clear();
  }
  return refused_.size() < kMostAddressesNamedPerMinute && refused_.insert(address).second;
}
