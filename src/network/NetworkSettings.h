// network/NetworkSettings.h
// The server link's bounded settings as the client holds them. Their names, defaults and ranges
// are the "Server link" rows of core/ProgramSettings.h. The process-wide instance takes the values
// of the program's settings file (core/ProgramSettingsFile.h), loaded at start-up before it is
// first used; start-up may replace it before the first client exists. Read by the client threads;
// written only before they start.
#pragma once

#include <cstdint>
#include <string>

struct NetworkSettings {
  int64_t maxTextPacketBytes;   // settings::kMaxTextPacketBytes
  int64_t socketTimeoutMs;      // settings::kSocketTimeoutMs
  int64_t maxNestedReconnects;  // settings::kMaxNestedReconnects
};

// Every field at its row's default.
NetworkSettings DefaultNetworkSettings();
// Every field as the program's settings file sets it (else its default).
NetworkSettings CurrentNetworkSettings();
// Sets one setting by its row name; false (nothing changes) for a name that is not a link setting
// or a value outside the row's range.
bool SetNetworkSetting(NetworkSettings& settings, const std::string& name, int64_t value);

// The process-wide settings.
NetworkSettings& TheNetworkSettings();
