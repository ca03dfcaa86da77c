#include "network/NetworkSettings.h"

#include <limits>

namespace {
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
}  // namespace

const std::vector<NetworkSettingRow>& NetworkSettingRows() {
  static const std::vector<NetworkSettingRow> rows = {
      {"MaxTextPacketBytes", &NetworkSettings::maxTextPacketBytes, 256ll << 20, 1ll << 16,
       1ll << 30},
      {"SocketTimeoutMs", &NetworkSettings::socketTimeoutMs, 30000, 1, 3600000},
      {"MaxNestedReconnects", &NetworkSettings::maxNestedReconnects, 3, 0, 100},
      {"ScramblerIncrement", &NetworkSettings::scramblerIncrement, 12345, kInt32Min, kInt32Max},
      // Not 0: the keystream divides by it. Positive keeps every value below it.
      {"ScramblerModulus", &NetworkSettings::scramblerModulus, 2147483647, 1, kInt32Max},
      {"ScramblerMultiplier", &NetworkSettings::scramblerMultiplier, 1103515245, kInt32Min,
       kInt32Max},
      {"ScramblerStartValue", &NetworkSettings::scramblerStartValue, 20061, kInt32Min, kInt32Max},
  };
  return rows;
}

NetworkSettings DefaultNetworkSettings() {
  NetworkSettings settings{};
  for (const NetworkSettingRow& row : NetworkSettingRows()) settings.*row.field = row.defaultValue;
  return settings;
}

bool SetNetworkSetting(NetworkSettings& settings, const std::string& name, int64_t value) {
  for (const NetworkSettingRow& row : NetworkSettingRows()) {
    if (name != row.name) continue;
    if (value < row.minimum || value > row.maximum) return false;
    settings.*row.field = value;
    return true;
  }
  return false;
}

NetworkSettings& TheNetworkSettings() {
  static NetworkSettings settings = DefaultNetworkSettings();
  return settings;
}
