/*
 * Checks setting rows from two sides: the program's own table, and the parsing and range rules
 * that turn a text into a value or a refusal. The table tests walk ProgramSettingRows() and build
 * their probe values from each row's bounds, so a new row is covered without an edit here. The
 * parsing tests build a row of their own, so their expected messages do not depend on the
 * program's table. The refusal texts are compared whole, so a change of wording has to be made
 * here too.
 */
#include "core/SettingsTable.h"

#include <gtest/gtest.h>

#include <set>

#include "core/ProgramSettings.h"

namespace {

// The program's bounded settings: each default is a value its own row accepts, each range ends
// exactly at its bounds, and no two rows share a name (a lookup would find only the first).
TEST(SettingsTable, EveryProgramRowAcceptsItsDefaultAndExactlyItsRange) {
  std::set<std::string> names;
  for (const SettingRow* row : ProgramSettingRows()) {
    SCOPED_TRACE(row->name);
    // insert() gives false in its second member when the name is already in the set, which is how
    // a duplicate shows.
    EXPECT_TRUE(names.insert(row->name).second) << "a second row of that name";
    // Compares addresses: the lookup must return the very row of the table, not an equal copy.
    EXPECT_EQ(FindProgramSetting(row->name), row);
    ASSERT_LE(row->low, row->high);
    if (row->kind == SettingKind::kInteger) {
      EXPECT_TRUE(CheckInteger(*row, row->defaultInteger).accepted);
      EXPECT_TRUE(CheckSetting(*row, std::to_string(row->low)).accepted);
      EXPECT_TRUE(CheckSetting(*row, std::to_string(row->high)).accepted);
      // One step past either end must be refused. For a row of 1..65535 the probes are 0 and
      // 65536, so a row's bounds must leave room for one more step in their type.
      EXPECT_FALSE(CheckSetting(*row, std::to_string(row->low - 1)).accepted);
      EXPECT_FALSE(CheckSetting(*row, std::to_string(row->high + 1)).accepted);
    } else {
      EXPECT_TRUE(CheckSetting(*row, row->defaultText).accepted);
      // For a text row low and high count characters, so the probes are texts of exactly high and
      // of high + 1 letters.
      EXPECT_TRUE(
          CheckSetting(*row, std::string(static_cast<std::size_t>(row->high), 'A')).accepted);
      EXPECT_FALSE(
          CheckSetting(*row, std::string(static_cast<std::size_t>(row->high + 1), 'A')).accepted);
    }
  }
  EXPECT_EQ(FindProgramSetting("width"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(FindProgramSetting(""), nullptr);
}

// The window's bounds are the ones the command line's help text has always shown.
TEST(SettingsTable, WindowRowsKeepTheirKnownBoundsAndDefaults) {
  const struct {
    const SettingRow& row;
    const char* name;
    int64_t fallback;
    const char* range;
  } cases[] = {
      {settings::kWidth, "Width", 908, "50..3840"},
      {settings::kHeight, "Height", 512, "50..2400"},
      {settings::kGuiAlpha, "GuiAlpha", 255, "75..255"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.row.name, c.name);
    EXPECT_EQ(c.row.kind, SettingKind::kInteger);
    EXPECT_EQ(c.row.defaultInteger, c.fallback) << c.name;
    // The range text is built from the row's low and high, so this one comparison pins both
    // bounds.
    EXPECT_EQ(RangeText(c.row), c.range);
  }
}

// text -> accepted value, or the refusal that names the setting, the value and what was expected
TEST(SettingsTable, IntegerTextsAreParsedWholeAndChecked) {
  const SettingRow row = IntegerSetting("Port", 104, 1, 65535);
  // Twenty nines are more than a 64-bit integer holds, yet they must be refused as outside the
  // range, not as a malformed number. Spaces around the digits are refused here.
  const struct {
    std::string text;
    bool accepted;
    int64_t value;
    const char* refusal;
  } cases[] = {
      {"104", true, 104, ""},
      {"1", true, 1, ""},
      {"65535", true, 65535, ""},
      {"+80", true, 80, ""},
      {"0", false, 0, "Port 0 is outside 1..65535"},
      {"65536", false, 0, "Port 65536 is outside 1..65535"},
      {"-5", false, 0, "Port -5 is outside 1..65535"},
      {"99999999999999999999", false, 0, "Port 99999999999999999999 is outside 1..65535"},
      {"", false, 0, "Port is missing; expected a whole number in 1..65535"},
      {"12x", false, 0, "Port \"12x\" is not a whole number in 1..65535"},
      {" 12", false, 0, "Port \" 12\" is not a whole number in 1..65535"},
      {"12 ", false, 0, "Port \"12 \" is not a whole number in 1..65535"},
      {"0x10", false, 0, "Port \"0x10\" is not a whole number in 1..65535"},
      {"-", false, 0, "Port \"-\" is not a whole number in 1..65535"},
      {"1.5", false, 0, "Port \"1.5\" is not a whole number in 1..65535"},
  };
  for (const auto& c : cases) {
    const SettingValue got = CheckSetting(row, c.text);
    EXPECT_EQ(got.accepted, c.accepted) << "'" << c.text << "'";
    // The value is compared only for accepted texts; the 0 in the refused cases is a filler.
    if (c.accepted) {
      EXPECT_EQ(got.integer, c.value) << c.text;
    }
    // Compared for accepted texts as well, where the refusal must be empty.
    EXPECT_EQ(got.refusal, c.refusal) << "'" << c.text << "'";
  }
}

TEST(SettingsTable, TextRowsCheckTheirLength) {
  const SettingRow row = TextSetting("CalledTitle", "ANY", 1, 4);
  const struct {
    std::string text;
    const char* refusal;
  } cases[] = {
      {"A", ""},
      {"A B", ""},
      {"ABCD", ""},
      {"", "CalledTitle \"\" has 0 characters; expected 1..4"},
      {"ABCDE", "CalledTitle \"ABCDE\" has 5 characters; expected 1..4"},
  };
  for (const auto& c : cases) {
    const SettingValue got = CheckSetting(row, c.text);
    // An empty expected refusal marks the case as accepted, so the table needs no separate flag.
    // "A B" counts as 3 characters and passes 1..4.
    EXPECT_EQ(got.accepted, c.refusal[0] == '\0') << c.text;
    EXPECT_EQ(got.refusal, c.refusal);
    if (got.accepted) {
      EXPECT_EQ(got.text, c.text);
    }
  }
}

}  // namespace
