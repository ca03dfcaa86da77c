// dicom/StoreSCPSettings.h
// The DICOM receiver's settings, declared once: each row gives the setting's name, its default
// and its bounds, and the checks below read the same rows. LockedSetting holds one value behind
// its own lock, so the receiver's threads read a setting while the document root changes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LazyLock.h"

struct IntegerSettingRow {
  const char* name;
  int32_t default_value;
  int32_t minimum;
  int32_t maximum;
};

struct TextSettingRow {
  const char* name;
  const char* default_value;
};

namespace receiver_settings {
// The port listened on; 0 takes any free port (the receiver reports the one it bound).
inline constexpr IntegerSettingRow kPort{"DicomPort", 104, 0, 65535};
// Associations served at once; one more is rejected.
inline constexpr IntegerSettingRow kMaxAssociations{"DicomMaxAssociations", 16, 1, 256};
// Seconds to wait for an association request, its release, and each network read while associating.
inline constexpr IntegerSettingRow kAcseTimeout{"DicomAcseTimeout", 30, 1, 3600};
// Seconds to wait for each message and each part of a dataset on an open association.
inline constexpr IntegerSettingRow kDimseTimeout{"DicomDimseTimeout", 60, 1, 3600};
// The receiver's own AE title; an association that calls another title is rejected.
inline constexpr TextSettingRow kAETitle{"DicomAETitle", "RODUVAZUVOR"};
// Calling AE titles allowed, separated by "\"; empty allows any.
inline constexpr TextSettingRow kAllowedCallingAETitles{"DicomAllowedCallingAETitles", ""};
// TLS ("1" on, "0" off) with the certificate files in the folder below, under the base folder.
inline constexpr TextSettingRow kUseTLS{"DicomUseTLS", "0"};
inline constexpr TextSettingRow kTLSFolder{"DicomTLSFolder", "Viewer/TLS"};
}  // namespace receiver_settings

// Whether a value lies inside the row's bounds; logs "<name>: <value> is outside <min>..<max>" when
// not.
bool IsInRange(const IntegerSettingRow& row, int32_t value);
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
