/*
 * Loads the company-server hosts from an ini file, returning early with a status when the count or
 * a host line is unusable; skipped lines still count in linesRead, which can therefore exceed
 * hosts.size().
 */
#include "network/ViewerHostList.h"

#include <algorithm>
#include <fstream>

#include "core/Log.h"
#include "core/StringHelpers.h"

std::string ViewerHostListPath(const std::string& base_folder) {
  return base_folder + "/Viewer/Viewer.ini";
}

ViewerHostList ReadViewerHostList(const std::string& path) {
  ViewerHostList list;
  std::ifstream in(path);
  if (!in) return list;
  int64_t count = 0;
  in >> count;
  // Read as 64 bits and clamped, so that 5000000000 becomes INT32_MAX and fails the range check
  // below; plain narrowing could wrap a huge count into the valid range.
  list.count = in ? static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX)) : 0;
  if (!in || list.count < 1 || list.count > ViewerHostList::kMaxHosts) {
    list.status = ViewerHostList::Status::kBadCount;
    return list;
  }
  std::string line;
  std::getline(in, line);  // the rest of the count's line
  for (int32_t i = 0; i < list.count; ++i) {
    if (!std::getline(in, line)) {
      list.status = ViewerHostList::Status::kShort;
      return list;
    }
    ++list.linesRead;
    if (line.size() > ViewerHostList::kMaxHostLength) {
      Log("Zorvane host (" + IntToString(i) + ") is longer than " +
          IntToString(static_cast<int32_t>(ViewerHostList::kMaxHostLength)) +
          " characters; skipped");
      continue;
    }
    list.hosts.push_back(Trim(line));
  }
  list.status = ViewerHostList::Status::kComplete;
  return list;
}
