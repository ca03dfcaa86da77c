#include "linkserver/RefusalReport.h"

#include "core/PrintableText.h"

namespace linkserver {
namespace {
constexpr std::size_t kLongestLine = 300;

// One short line whatever a client put in it: control bytes (a line feed, a terminal's escape)
// and bytes that are no UTF-8 (a terminal's one-byte control introducer among them) are escaped,
// and a long name is cut.
std::string OneLine(const std::string& line) {
  if (line.size() <= kLongestLine) return PrintableText(line);
  return PrintableText(line.substr(0, kLongestLine)) + "...";
}
}  // namespace

RefusalReport::RefusalReport(Sink sink, int linesPerMinute, Clock clock,
                             std::chrono::steady_clock::duration minute)
    : sink_(std::move(sink)), linesPerMinute_(linesPerMinute), clock_(std::move(clock)), minute_(minute) {
  if (sink_) timer_ = std::thread(&RefusalReport::RunTimer, this);
}

RefusalReport::~RefusalReport() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  counting_.notify_all();
  if (timer_.joinable()) timer_.join();
}

void RefusalReport::Say(const std::string& line) {
  if (!sink_) return;
  std::lock_guard<std::mutex> guard(mutex_);
  const auto now = clock_();
  if (!started_ || now - minuteStart_ >= minute_) {
    FlushLocked();
    started_ = true;
    minuteStart_ = now;
    shown_ = 0;
  }
  if (shown_ < linesPerMinute_) {
    ++shown_;
    sink_(OneLine(line));
  } else if (unshown_++ == 0) {
    // The timer keeps to the steady clock alone: the report's own clock is read here only.
    countDue_ = std::chrono::steady_clock::now() + (minuteStart_ + minute_ - now);
    counting_.notify_all();
  }
}

void RefusalReport::Flush() {
  if (!sink_) return;
  std::lock_guard<std::mutex> guard(mutex_);
  FlushLocked();
}

void RefusalReport::FlushLocked() {
  if (unshown_ == 0) return;
  sink_(std::to_string(unshown_) + " more refusals in that minute were not shown, past " +
        std::to_string(linesPerMinute_) + " lines a minute");
  unshown_ = 0;
}

void RefusalReport::RunTimer() {
  std::unique_lock<std::mutex> guard(mutex_);
  while (!stopping_) {
    if (unshown_ == 0) {
      counting_.wait(guard, [this] { return stopping_ || unshown_ > 0; });
      continue;
    }
    if (std::chrono::steady_clock::now() < countDue_) {
      counting_.wait_until(guard, countDue_);
      continue;
    }
    // The minute is over: its count is said now, and the next refusal starts a new minute.
    FlushLocked();
    started_ = false;
  }
}

}  // namespace linkserver
