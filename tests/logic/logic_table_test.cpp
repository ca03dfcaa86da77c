// Reading the logic table file into the raw record table.
#include <gtest/gtest.h>

#include "atlasgen/LogicTableWriter.h"
#include "logic/LogicTable.h"
#include "support/TempFolder.h"

namespace {
// Copies the program-wide record table into plain pairs that EXPECT_EQ can compare, order
// included. It shows whatever the latest ReadLogicTable left there, so call it after the read
// under test.
std::vector<std::pair<int64_t, std::string>> Records() {
  std::vector<std::pair<int64_t, std::string>> records;
  for (const LogicRecord& record : LogicTableRecords())
    records.emplace_back(record.Key, record.SourceText);
  return records;
}

// Built from the byte range and not from a C string, so zero bytes inside the file image are kept.
std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

TEST(LogicTable, ReadsTheDemoTableInFileOrder) {
  TempFolder folder;
  atlasgen::WriteLogicTable(folder / "I.tss", atlasgen::DemoLogicRecords());
  ASSERT_TRUE(ReadLogicTable(folder / "I.tss"));
  // Taken from the same demo records that were written, so the test is a round trip through the
  // file format.
  std::vector<std::pair<int64_t, std::string>> expected;
  for (const atlasgen::LogicTableRecord& record : atlasgen::DemoLogicRecords())
    expected.emplace_back(record.key, record.text);
  EXPECT_EQ(Records(), expected);
}

TEST(LogicTable, KeysAreSixtyFourBitsAndTextsEndAtTheirFirstZero) {
  TempFolder folder;
  // 1 << 40 does not fit in 32 bits, and -2 checks the sign. The explicit length 9 covers "5003",
  // the zero and "junk"; without it the string would end at the zero before reaching the file.
  atlasgen::WriteLogicTable(
      folder / "I.tss", {{-2, "5001 OR 5002"}, {int64_t{1} << 40, std::string("5003\0junk", 9)}});
  ASSERT_TRUE(ReadLogicTable(folder / "I.tss"));
  EXPECT_EQ(Records(), (std::vector<std::pair<int64_t, std::string>>{{-2, "5001 OR 5002"},
                                                                     {int64_t{1} << 40, "5003"}}));
}

TEST(LogicTable, DamagedOrMissingFilesGiveTheRecordsPresent) {
  const std::vector<uint8_t> two =
      atlasgen::LogicTableBytes({{1, "5001 IMPLIES 5002"}, {2, "5003 IMPLIES 5004"}});
  std::vector<uint8_t> overcounted = two;
  // The count stands at the start of the file. It now claims nine records while two follow, and
  // the reader has to stop at the end of the data.
  overcounted[0] = 9;
  // Takes three bytes off the second record's text. That record is then dropped whole, not kept
  // with a shorter text.
  const std::vector<uint8_t> cut_in_text(two.begin(), two.end() - 3);
  const std::vector<uint8_t> count_zero = atlasgen::LogicTableBytes({});
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> keys;
  };
  const Case cases[] = {
      {"complete", two, {1, 2}},
      {"count above the records present", overcounted, {1, 2}},
      {"last text cut short", cut_in_text, {1}},
      {"count zero", count_zero, {}},
      {"empty file", {}, {}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.WriteFile("I.tss", Text(c.bytes));
    // Damage does not make the read fail: even a file of no bytes returns true, with no records.
    EXPECT_TRUE(ReadLogicTable(folder / "I.tss")) << c.name;
    std::vector<int64_t> keys;
    for (const auto& record : Records()) keys.push_back(record.first);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // A failed read also empties what an earlier one read.
  TempFolder folder;
  // Unlike a damaged file, one that does not exist makes the read return false.
  EXPECT_FALSE(ReadLogicTable(folder / "missing.tss"));
  EXPECT_TRUE(Records().empty());
  EXPECT_FALSE(ReadLogicTable(""));
}
