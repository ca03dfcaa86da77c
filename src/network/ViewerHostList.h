// network/ViewerHostList.h
// Viewer/Viewer.ini, the company-server hosts that the server link and the updater both read:
// line 1 the host count (a decimal integer; the rest of the line is ignored), then one host a
// line, the whole line with its surrounding blanks taken off (an empty line is an empty host).
// One limit holds for both readers: a count from 1 to kMaxHosts, a host line of at most
// kMaxHostLength characters; a longer line is logged and skipped, the other hosts stay. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ViewerHostList {
  static constexpr int32_t kMaxHosts = 25;
  static constexpr std::size_t kMaxHostLength = 255;

  enum class Status {
    kMissing,   // the file cannot be opened
    kBadCount,  // the count is outside 1 to kMaxHosts (0 when line 1 holds no number)
    kShort,     // the file ends before the count's last host line
    kComplete,  // every host line was read (over-long ones skipped)
  };

  Status status = Status::kMissing;
  int32_t count = 0;
  std::vector<std::string> hosts;  // in file order, without the skipped lines
  int32_t linesRead = 0;           // host lines read, skipped ones included
};

// The file's path under a base folder.
std::string ViewerHostListPath(const std::string& base_folder);
// Reads the file; logs each skipped line as "Zorvane host (<position>) is longer than 255
// characters; skipped". The callers log the other outcomes in their own words.
ViewerHostList ReadViewerHostList(const std::string& path);
