// dicom/StoreSCPSettings.h
// Checks of the DICOM receiver's settings, whose rows (name, default, bounds) are in the program's
// one table (core/ProgramSettings.h). LockedSetting holds one value behind its own lock, so the
// receiver's threads read a setting while the document root changes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LazyLock.h"
#include "core/ProgramSettings.h"


// Whether a value lies inside the row's bounds; logs "<name>: <value> is outside <min>..<max>" when
// not.
bool IsInRange(const SettingRow& row, int32_t value);
// An AE title: 1 to 16 characters, not all blanks, no "\" and no control characters; logs when not.
bool IsValidAETitle(const std::string& setting_name, const std::string& title);
// The titles of a "\"-separated list, each trimmed of blanks; empty parts dropped.
std::vector<std::string> SplitAETitleList(const std::string& list);

// One setting's value behind its own lock (counted with the program's live locks).
template <typename T>
class LockedSetting {
 public:
  explicit LockedSetting(T value) : value_(std::move(value)) {}
  ~LockedSetting() { lock_.Destroy(); }
  LockedSetting(const LockedSetting&) = delete;
  LockedSetting& operator=(const LockedSetting&) = delete;

  T Get() {
    ScopedLock hold(lock_);
    return value_;
  }
  void Set(T value) {
    ScopedLock hold(lock_);
    value_ = std::move(value);
  }

 private:
  LazyLock lock_;
  T value_;
};

// Sets the value when it lies inside the row's bounds; false, the value kept, when not.
inline bool SetInRange(LockedSetting<int32_t>& setting, const SettingRow& row, int32_t value) {
  if (!IsInRange(row, value)) return false;
  setting.Set(value);
  return true;
}
