#include "linkserver/RefusalReport.h"

namespace linkserver {
namespace {
constexpr std::size_t kLongestLine = 300;

// One short line whatever a client put in it: control bytes (a line feed, a terminal's escape)
// become "?", and a long name is cut.
std::string OneLine(const std::string& line) {
  std::string shown = line.size() > kLongestLine ? line.substr(0, kLongestLine) + "..." : line;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}
}  // namespace

void RefusalReport::Say(const std::string& line) {
  if (!sink_) return;
  std::lock_guard<std::mutex> guard(mutex_);
  const auto now = clock_();
  if (!started_ || now - minuteStart_ >= std::chrono::minutes(1)) {
    FlushLocked();
    started_ = true;
    minuteStart_ = now;
    shown_ = 0;
  }
  if (shown_ < linesPerMinute_) {
    ++shown_;
    sink_(OneLine(line));
  } else {
    ++unshown_;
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

}  // namespace linkserver
