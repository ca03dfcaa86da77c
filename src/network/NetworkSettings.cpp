/*
 * Ties each settings row to the struct member it fills, in one table. Defaults, file values and
 * single changes all loop over that table, so a new setting needs a member in the struct and an
 * entry here.
 */
#include "network/NetworkSettings.h"

#include "core/ProgramSettings.h"
#include "core/ProgramSettingsFile.h"

namespace {
struct Field {
  const SettingRow& row;
  // A pointer to member, so one table serves whichever NetworkSettings object is being filled.
  int64_t NetworkSettings::*field;
};

const Field kFields[] = {
    {settings::kMaxTextPacketBytes, &NetworkSettings::maxTextPacketBytes},
    {settings::kSocketTimeoutMs, &NetworkSettings::socketTimeoutMs},
    {settings::kMaxNestedReconnects, &NetworkSettings::maxNestedReconnects},
};
}  // namespace

NetworkSettings DefaultNetworkSettings() {
  NetworkSettings result{};
  for (const Field& f : kFields) result.*f.field = f.row.defaultInteger;
  return result;
}

bool SetNetworkSetting(NetworkSettings& target, const std::string& name, int64_t value) {
  for (const Field& f : kFields) {
    if (name != f.row.name) continue;
    // Checked before the store, so a refused value leaves target as it was.
    if (!CheckInteger(f.row, value).accepted) return false;
    target.*f.field = value;
    return true;
  }
  return false;
}

NetworkSettings CurrentNetworkSettings() {
  NetworkSettings result{};
  for (const Field& f : kFields) result.*f.field = SettingInteger(f.row);
  return result;
}

NetworkSettings& TheNetworkSettings() {
  static NetworkSettings instance = CurrentNetworkSettings();
  return instance;
}
