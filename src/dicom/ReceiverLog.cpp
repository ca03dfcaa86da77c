#include "dicom/ReceiverLog.h"

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <array>
#include <chrono>
#include <list>
#include <map>
#include <mutex>
#include <set>

#include "core/Log.h"

namespace {
thread_local ReceiverPeerScope* t_peer_scope = nullptr;

// The receiver's own logger and DCMTK's network layers.
constexpr const char* kReceiverLoggers[] = {"dcmtk.apps.storescp", "dcmtk.dcmnet", "dcmtk.dcmtls"};

OFLogger& StoreScpLogger() {
  static OFLogger logger = OFLog::getLogger("dcmtk.apps.storescp");
  return logger;
}

// The kinds of lines about associations, as the summary of those left out counts them.
enum LineKind { kAcceptance, kRefusal, kAbort, kOtherLine, kLineKinds };

LineKind KindOf(const std::string& line) {
  const auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
  if (starts("Association Accepted")) return kAcceptance;
  if (starts("Association Rejected") || starts("Association Refused")) return kRefusal;
  if (starts("Association Aborted")) return kAbort;
  return kOtherLine;
}

// Lets a number of lines a minute through to the program's log, and those it must write.
class LineBudget {
 public:
  LineBudget(int32_t lines_per_minute, const char* what, bool by_kind)
      : lines_per_minute_(lines_per_minute), what_(what), by_kind_(by_kind) {}

  bool Write(const std::string& line, bool always = false) {
    std::lock_guard<std::mutex> hold(mutex_);
    RollOver();
    if (written_ >= lines_per_minute_ && !always) {
      ++left_out_[KindOf(line)];
      return false;
    }
    ++written_;
    Log("StoreSCP: " + line);
    return true;
  }
  void Flush() {
    std::lock_guard<std::mutex> hold(mutex_);
    RollOver();
  }

 private:
  // Starts a new minute once the present one is over, telling what it left out.
  void RollOver() {
    const auto now = std::chrono::steady_clock::now();
    if (now - minute_start_ < std::chrono::minutes(1)) return;
    int64_t total = 0;
    for (const int64_t count : left_out_) total += count;
    if (total > 0) {
      std::string summary = "StoreSCP: " + std::to_string(total) + " more lines about " + what_ +
                            " were left out of the log in the last minute";
      if (by_kind_)
        summary += ": " + std::to_string(left_out_[kAcceptance]) + " acceptances, " +
                   std::to_string(left_out_[kRefusal]) + " refusals, " + std::to_string(left_out_[kAbort]) +
                   " aborts, " + std::to_string(left_out_[kOtherLine]) + " other";
      Log(summary);
    }
    minute_start_ = now;
    written_ = 0;
    left_out_ = {};
  }

  const int32_t lines_per_minute_;
  const char* const what_;
  const bool by_kind_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point minute_start_ = std::chrono::steady_clock::now();
  int32_t written_ = 0;
  std::array<int64_t, kLineKinds> left_out_{};
};

// The peer addresses whose lines the budget never leaves out: those that stored an object (the
// most recent ones), and each address's first refusal in a minute.
class NamedPeers {
 public:
  void NoteStoring(const std::string& address) {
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
  // Whether the line about the address must be written.
  bool MustWrite(const std::string& address, LineKind kind) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (storing_.count(address) != 0) return true;
    if (kind != kRefusal) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - minute_start_ >= std::chrono::minutes(1)) {
      minute_start_ = now;
      refused_.clear();
    }
    return refused_.size() < kMostAddressesNamedPerMinute && refused_.insert(address).second;
  }

 private:
  std::mutex mutex_;
  std::list<std::string> recency_;  // most recent first
  std::map<std::string, std::list<std::string>::iterator> storing_;
  std::chrono::steady_clock::time_point minute_start_ = std::chrono::steady_clock::now();
  std::set<std::string> refused_;  // in the present minute
};

// Both left alive for threads logging at exit.
LineBudget& AssociationBudget() {
  static LineBudget* budget = new LineBudget(kAssociationLinesPerMinute, "associations", true);
  return *budget;
}
LineBudget& ConnectionBudget() {
  static LineBudget* budget = new LineBudget(kConnectionLinesPerMinute, "connections without a request", false);
  return *budget;
}
NamedPeers& Named() {
  static NamedPeers* named = new NamedPeers;
  return *named;
}

class ProgramLogAppender : public dcmtk::log4cplus::Appender {
 public:
  ~ProgramLogAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    std::string line = event.getMessage().c_str();
    const std::string& peer = ReceiverPeerScope::Current();
    if (!peer.empty()) line += " (" + peer + ")";
    AssociationBudget().Write(line);
  }
};
}  // namespace

void RouteReceiverMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    OFLog::getLogger("dcmtk");  // makes DCMTK set up its default configuration first
    dcmtk::log4cplus::SharedAppenderPtr appender(new ProgramLogAppender);
    appender->setThreshold(dcmtk::log4cplus::WARN_LOG_LEVEL);
    for (const char* name : kReceiverLoggers) {
      dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance(name);
      logger.addAppender(appender);
      logger.setAdditivity(false);  // not also to the console appender of the root
    }
  });
}

bool LogPeerEvent(const std::string& line, const std::string& address, bool stored_object) {
  OFLOG_INFO(StoreScpLogger(), line);
  const LineKind kind = KindOf(line);
  const bool always =
      kind != kAcceptance && (stored_object || (!address.empty() && Named().MustWrite(address, kind)));
  return AssociationBudget().Write(line, always);
}

void NoteStoringPeer(const std::string& address) {
  if (!address.empty()) Named().NoteStoring(address);
}

void LogStoreEvent(const std::string& line) {
  OFLOG_INFO(StoreScpLogger(), line);
  Log("StoreSCP: " + line);
}

void LogConnectionEvent(const std::string& line) {
  OFLOG_INFO(StoreScpLogger(), line);
  ConnectionBudget().Write(line);
}

void FlushReceiverLog() {
  AssociationBudget().Flush();
  ConnectionBudget().Flush();
}

std::string DescribePeer(const std::string& address, const std::string& calling,
                         const std::string& called) {
  std::string text = "peer " + address;
  if (!calling.empty()) text += ", calling AE title " + calling;
  if (!called.empty()) text += ", called AE title " + called;
  return text;
}

ReceiverPeerScope::ReceiverPeerScope(std::string peer)
    : peer_(std::move(peer)), previous_(t_peer_scope) {
  t_peer_scope = this;
}

ReceiverPeerScope::~ReceiverPeerScope() { t_peer_scope = previous_; }

const std::string& ReceiverPeerScope::Current() {
  static const std::string none;
  return t_peer_scope != nullptr ? t_peer_scope->peer_ : none;
}
