/*
 * An appender on the receiver's logger copies each message into a vector under a mutex and wakes
 * the waiting test; WaitFor, Contains and Lines read that vector under the same mutex. The
 * constructor attaches the appender and the destructor detaches it, so only what is logged between
 * the two is collected.
 */
#include "ReceiverLogLines.h"

#include <dcmtk/oflog/spi/logevent.h>

#include <chrono>

struct ReceiverLogLines::Sink : dcmtk::log4cplus::Appender {
  std::mutex mutex;
  std::condition_variable logged;
  std::vector<std::string> lines;

  // log4cplus wants destructorImpl called from the derived destructor, because it calls the
  // virtual close, which the base destructor could no longer reach.
  ~Sink() override { destructorImpl(); }
  void close() override {}
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    std::lock_guard<std::mutex> hold(mutex);
    lines.emplace_back(event.getMessage().c_str());
    logged.notify_all();
  }
};

namespace {
OFLogger ReceiverLogger() { return OFLog::getLogger("dcmtk.apps.storescp"); }

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}
}  // namespace

ReceiverLogLines::ReceiverLogLines() : sink_(new Sink) {
  appender_ = dcmtk::log4cplus::SharedAppenderPtr(sink_);
  OFLogger logger = ReceiverLogger();
  logger.setLogLevel(OFLogger::INFO_LOG_LEVEL);
  logger.setAdditivity(false);
  logger.addAppender(appender_);
}

ReceiverLogLines::~ReceiverLogLines() { ReceiverLogger().removeAppender(appender_); }

// The search starts at the first line each time, so a line logged before the call counts too.
bool ReceiverLogLines::WaitFor(const std::string& text) {
  std::unique_lock<std::mutex> hold(sink_->mutex);
  return sink_->logged.wait_for(hold, std::chrono::seconds(30),
                                [&] { return AnyHolds(sink_->lines, text); });
}

bool ReceiverLogLines::Contains(const std::string& text) {
  std::lock_guard<std::mutex> hold(sink_->mutex);
  return AnyHolds(sink_->lines, text);
}

std::vector<std::string> ReceiverLogLines::Lines() {
  std::lock_guard<std::mutex> hold(sink_->mutex);
  return sink_->lines;
}
