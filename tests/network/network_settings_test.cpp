/*
 * Holds the client's link settings to the program's settings table: each default equals its row's,
 * and SetNetworkSetting takes both ends of a row's range but refuses one step beyond, a name
 * outside the link settings or a name in other case.
 */
#include "network/NetworkSettings.h"

#include <gtest/gtest.h>

#include "core/ProgramSettings.h"

namespace {

// The client's settings start at the program table's defaults and accept exactly its ranges.
TEST(NetworkSettings, DefaultsAndChecksComeFromTheProgramRows) {
  const NetworkSettings defaults = DefaultNetworkSettings();
  EXPECT_EQ(defaults.maxTextPacketBytes, settings::kMaxTextPacketBytes.defaultInteger);
  EXPECT_EQ(defaults.socketTimeoutMs, settings::kSocketTimeoutMs.defaultInteger);
  EXPECT_EQ(defaults.maxNestedReconnects, settings::kMaxNestedReconnects.defaultInteger);

  // Pairs each row with the member its name must set, so a name wired to the wrong field fails
  // when read back through the pointer.
  const struct {
    const SettingRow& row;
    int64_t NetworkSettings::*field;
  } rows[] = {
      {settings::kMaxTextPacketBytes, &NetworkSettings::maxTextPacketBytes},
      {settings::kSocketTimeoutMs, &NetworkSettings::socketTimeoutMs},
      {settings::kMaxNestedReconnects, &NetworkSettings::maxNestedReconnects},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row.name);
    NetworkSettings s = defaults;
    EXPECT_TRUE(SetNetworkSetting(s, r.row.name, r.row.high));
    EXPECT_EQ(s.*r.field, r.row.high);
    EXPECT_TRUE(SetNetworkSetting(s, r.row.name, r.row.low));
    EXPECT_EQ(s.*r.field, r.row.low);
    // Both refusals run while the field holds the low bound, so the single read after them shows
    // if either value was stored.
    EXPECT_FALSE(SetNetworkSetting(s, r.row.name, r.row.low - 1));
    EXPECT_FALSE(SetNetworkSetting(s, r.row.name, r.row.high + 1));
    EXPECT_EQ(s.*r.field, r.row.low) << "a refused value changes nothing";
  }
  NetworkSettings s = defaults;
  EXPECT_FALSE(SetNetworkSetting(s, "Width", 100)) << "not a link setting";
  EXPECT_FALSE(SetNetworkSetting(s, "sockettimeoutms", 100)) << "names are case-sensitive";
}

}  // namespace
