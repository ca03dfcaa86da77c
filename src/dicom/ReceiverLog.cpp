/*
 * Sends the receiver's lines to DCMTK's logger and to the program's log, the latter mostly through
 * two line budgets and one record of peer addresses shared by the whole process. DCMTK's own
 * warnings and errors come in through an appender attached to its loggers, while the event
 * functions write to both places themselves. A chain of scopes, separate for each thread, supplies
 * the peer for the appender's lines.
 */
#include "dicom/ReceiverLog.h"

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <chrono>
#include <mutex>

#include "core/Log.h"
#include "dicom/ReceiverLogBudget.h"

namespace {
thread_local ReceiverPeerScope* t_peer_scope = nullptr;

// The receiver's own logger and DCMTK's network layers.
constexpr const char* kReceiverLoggers[] = {"dcmtk.apps.storescp", "dcmtk.dcmnet", "dcmtk.dcmtls"};

OFLogger& StoreScpLogger() {
  static OFLogger logger = OFLog::getLogger("dcmtk.apps.storescp");
  return logger;
}

// Both left alive for threads logging at exit.
LineBudget& AssociationBudget() {
  static LineBudget* budget =
      new LineBudget(kAssociationLinesPerMinute, "associations", true, std::chrono::steady_clock::now());
  return *budget;
}
LineBudget& ConnectionBudget() {
  static LineBudget* budget = new LineBudget(kConnectionLinesPerMinute, "connections without a request", false,
                                             std::chrono::steady_clock::now());
  return *budget;
}
NamedPeers& Named() {
  static NamedPeers* named = new NamedPeers(std::chrono::steady_clock::now());
  return *named;
}

class ProgramLogAppender : public dcmtk::log4cplus::Appender {
 public:
  // log4cplus asks each derived appender to call this in its own destructor, since close() can no
  // longer be dispatched to it from the base class's destructor.
  ~ProgramLogAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    std::string line = event.getMessage().c_str();
    const std::string& peer = ReceiverPeerScope::Current();
    if (!peer.empty()) line += " (" + peer + ")";
    AssociationBudget().Write(line, LinePass::kWithinBudget, std::chrono::steady_clock::now());
  }
};
}  // namespace

void RouteReceiverMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    OFLog::getLogger("dcmtk");  // makes DCMTK set up its default configuration first
    dcmtk::log4cplus::SharedAppenderPtr appender(new ProgramLogAppender);
    // The threshold also prevents doubles: the event functions below send their lines to
    // "dcmtk.apps.storescp" at info level, which this appender drops, and write them to the
    // program's log themselves.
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
  const auto now = std::chrono::steady_clock::now();
  // Pass returns before Write begins, so the mutexes of the peer record and the budget are not
  // held together.
  return AssociationBudget().Write(line, Named().Pass(address, KindOfPeerLine(line), stored_object, now), now);
}

void NoteStoringPeer(const std::string& address) {
  if (!address.empty()) Named().NoteStoring(address);
}

void LogStoreEvent(const std::string& line, const HeldBackLine& acceptance) {
  // Written before the stored object's line and outside the budget, so the acceptance precedes
  // what it led to even though the budget had left it out.
  if (!acceptance.line.empty()) LogAt(acceptance.time, "StoreSCP: " + acceptance.line);
  OFLOG_INFO(StoreScpLogger(), line);
  Log("StoreSCP: " + line);
}

void LogConnectionEvent(const std::string& line, const std::string& address) {
  OFLOG_INFO(StoreScpLogger(), line);
  const auto now = std::chrono::steady_clock::now();
  // Only its refusals are named: a connection closed by its own peer shuts no sender out.
  const PeerLineKind kind = KindOfPeerLine(line);
  // Refusals share the address record with LogPeerEvent, so an address already named there in this
  // minute is not named a second time past the budget here.
  ConnectionBudget().Write(
      line, kind == PeerLineKind::kRefusal ? Named().Pass(address, kind, false, now) : LinePass::kWithinBudget, now);
}

void FlushReceiverLog() {
  // Held lines are older than the summaries, so they are written first.
  WriteHeldLogLines();
  AssociationBudget().Flush(std::chrono::steady_clock::now());
  ConnectionBudget().Flush(std::chrono::steady_clock::now());
}

void RestartReceiverLog() {
  // One reading of the clock starts the minutes of both budgets and of the address record
  // together.
  const auto now = std::chrono::steady_clock::now();
  AssociationBudget().Restart(now);
  ConnectionBudget().Restart(now);
  Named().Restart(now);
}

std::string DescribePeer(const std::string& address, const std::string& calling,
                         const std::string& called) {
  std::string text = "peer " + address;
  if (!calling.empty()) text += ", calling AE title " + calling;
  if (!called.empty()) text += ", called AE title " + called;
  return text;
}

// The enclosing scope is saved before this one takes its place, so scopes can nest. They must end
// in reverse order on the thread that made them, or the pointer would be left at a scope already
// gone.
ReceiverPeerScope::ReceiverPeerScope(std::string peer)
    : peer_(std::move(peer)), previous_(t_peer_scope) {
  t_peer_scope = this;
}

ReceiverPeerScope::~ReceiverPeerScope() { t_peer_scope = previous_; }

const std::string& ReceiverPeerScope::Current() {
  // Gives the function something lasting to refer to when no scope is open; otherwise the
  // reference is good only while the scope lives.
  static const std::string none;
  return t_peer_scope != nullptr ? t_peer_scope->peer_ : none;
}
