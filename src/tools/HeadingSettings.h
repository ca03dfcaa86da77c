// tools/HeadingSettings.h
// The report's heading settings: per diagnostic group UID whether its heading is on and where it
// stands, kept in the headings files (CustomAoI.xml for the user's choice, DefaultAoI.xml for the
// defaults). The map is program-wide, empty at start-up and never emptied afterwards: reading a
// file adds or overwrites entries. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct HeadingSetting {
  int32_t UID = 0;
  std::string Text;
  bool Enabled = true;
  int32_t Order = 0;
};

// Keyed and ordered by ascending group UID.
std::map<int32_t, HeadingSetting>& HeadingSettings();

// Without an entry a group is enabled and stands last (the largest int32).
bool HeadingSettingEnabled(int32_t uid);
int32_t HeadingSettingOrder(int32_t uid);

// Reads <CustomHeaders><Header UID= Enabled= Order= Text=/>... into the settings. False, with the
// settings untouched, when the file cannot be parsed or has no root CustomHeaders or no Header.
// From the first Header on every element is read; one with an empty Text or a UID, Enabled or
// Order that is no integer is skipped.
bool ReadHeadingSettingsFile(const std::string& path);
// Writes every entry, in ascending UID, as one Header element, in place of the old file whole.
// False, with a log line naming the file and the reason, when it cannot be written; the old file
// then stays as it was.
bool WriteHeadingSettingsFile(const std::string& path);
