#include "dicom/ReceiverLog.h"

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <chrono>
#include <mutex>

#include "core/Log.h"

namespace {
thread_local ReceiverPeerScope* t_peer_scope = nullptr;

// The receiver's own logger and DCMTK's network layers.
constexpr const char* kReceiverLoggers[] = {"dcmtk.apps.storescp", "dcmtk.dcmnet", "dcmtk.dcmtls"};

OFLogger& StoreScpLogger() {
  static OFLogger logger = OFLog::getLogger("dcmtk.apps.storescp");
  return logger;
}

// Lets a number of lines a minute through to the program's log.
class LineBudget {
 public:
  LineBudget(int32_t lines_per_minute, const char* what) : lines_per_minute_(lines_per_minute), what_(what) {}

  bool Write(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    RollOver();
    if (written_ >= lines_per_minute_) {
      ++left_out_;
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
    if (left_out_ > 0)
      Log("StoreSCP: " + std::to_string(left_out_) + " more lines about " + what_ +
          " were left out of the log in the last minute");
    minute_start_ = now;
    written_ = 0;
    left_out_ = 0;
  }

  const int32_t lines_per_minute_;
  const char* const what_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point minute_start_ = std::chrono::steady_clock::now();
  int32_t written_ = 0;
  int64_t left_out_ = 0;
};

// Both left alive for threads logging at exit.
LineBudget& AssociationBudget() {
  static LineBudget* budget = new LineBudget(kAssociationLinesPerMinute, "associations");
  return *budget;
}
LineBudget& ConnectionBudget() {
  static LineBudget* budget = new LineBudget(kConnectionLinesPerMinute, "connections without a request");
  return *budget;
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

bool LogPeerEvent(const std::string& line) {
  OFLOG_INFO(StoreScpLogger(), line);
  return AssociationBudget().Write(line);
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
