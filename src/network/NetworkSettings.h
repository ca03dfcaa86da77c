// network/NetworkSettings.h
// The bounded settings of the server link, declared once in one table: each row gives the name,
// the default and the accepted range, and every user of a value reads it from NetworkSettings.
// The process-wide instance starts at the defaults; start-up may replace it before the first
// client exists. Read by the client threads; written only before they start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NetworkSettings {
  // Largest text packet accepted from a peer; a longer announced length fails the read unallocated.
  int64_t maxTextPacketBytes;
  // Send and receive time-out of every link socket (0 would wait for ever; not accepted).
  int64_t socketTimeoutMs;
  // Reconnects that one operation may start from inside its own repair before it gives up.
  int64_t maxNestedReconnects;
  // The text-message scrambler's shared constants (the server must hold the same values).
  int64_t scramblerIncrement;
  int64_t scramblerModulus;
  int64_t scramblerMultiplier;
  int64_t scramblerStartValue;
};

struct NetworkSettingRow {
  const char* name;
  int64_t NetworkSettings::*field;
  int64_t defaultValue;
  int64_t minimum;
  int64_t maximum;
};

// Every setting, in declaration order.
const std::vector<NetworkSettingRow>& NetworkSettingRows();
// All rows at their defaults.
NetworkSettings DefaultNetworkSettings();
// Sets one setting by its row name; false (nothing changes) for an unknown name or a value
// outside the row's range.
bool SetNetworkSetting(NetworkSettings& settings, const std::string& name, int64_t value);

// The process-wide settings.
NetworkSettings& TheNetworkSettings();
