/*
 * Checks the key settings from their text form through to the code that runs on them. Most cases
 * pass text to ParseDataKeys and compare the outcome, by SameKeys, with the built-in keys or with
 * the different set from OtherKeys. LoadDataKeys changes state shared by the whole process, namely
 * CurrentDataKeys and the keys and position of Encryptor, so the fixture undoes it after each
 * test. The last test ties the shipped file to the built-in values.
 */
#include "core/DataKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "byte_files.h"
#include "core/AesCipher.h"
#include "core/FileHelpers.h"
#include "core/SHA2.h"
#include "core/StringHelpers.h"
#include "log_capture.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

namespace {
// Goes field by field, so a field added to the key structs has to be added here too, or the tests
// that rely on this miss a difference in it.
bool SameKeys(const DataKeys& a, const DataKeys& b) {
  const DescramblerKeys& x = a.descrambler;
  const DescramblerKeys& y = b.descrambler;
  return x.seed == y.seed && x.multiplier == y.multiplier && x.modulus == y.modulus && x.increment == y.increment &&
         x.shifts == y.shifts && x.header == y.header && a.element_key == b.element_key &&
         a.link.seed == b.link.seed && a.link.multiplier == b.link.multiplier && a.link.modulus == b.link.modulus &&
         a.link.increment == b.link.increment;
}

// Values at the ends of their ranges: shifts 0 and 31, INT32_MAX, and INT32_MIN written as a
// subtraction because 2147483648 alone does not fit an int. The element key runs past 32
// characters so that a test can tell its first 32 from the whole.
DataKeys OtherKeys() {
  return DataKeys{{-17, 48271, 2147483647, -3, {0, 31, 7}, "ABCDEFGHIJ"},
                  {-2147483647 - 1, 69069, 1, 2147483647},
                  "0123456789abcdef0123456789ABCDEF and more"};
}

// Every test leaves the built-in keys current.
class DataKeysTest : public testing::Test {
 protected:
  // No test creates none.cfg, so this load takes the missing-file path, which makes the built-in
  // keys current.
  void TearDown() override { LoadDataKeys(folder_ / "none.cfg"); }
  TempFolder folder_;
};
}  // namespace

TEST_F(DataKeysTest, FileFormReadsBackUnchanged) {
  LogCapture log;
  EXPECT_TRUE(SameKeys(ParseDataKeys(DataKeysText(BuiltInDataKeys()), "test"), BuiltInDataKeys()));
  EXPECT_TRUE(SameKeys(ParseDataKeys(DataKeysText(OtherKeys()), "test"), OtherKeys()));
  EXPECT_TRUE(SameKeys(ParseDataKeys("", "test"), BuiltInDataKeys()));
  // Comments, blank lines, blanks around names and values and Windows line ends are all fine.
  DataKeys expected = BuiltInDataKeys();
  expected.descrambler.seed = -17;
  EXPECT_TRUE(SameKeys(ParseDataKeys("# only a comment\r\n\r\n  descrambler.seed =  -17 \r\n", "test"), expected));
  EXPECT_THAT(log.Messages(), IsEmpty());
}

TEST_F(DataKeysTest, UnusableLinesAreLoggedWithoutTheirValuesAndKeepTheBuiltInValue) {
  struct Case {
    const char* line;
    const char* message;  // after "* <line>|ParseDataKeys "
  };
  // Several values lie just outside a limit: 2147483648 is INT32_MAX + 1, shift 32 is one above
  // 31, and the first element key has 31 hex digits and then a Z.
  const Case cases[] = {
      {"descrambler.seed = 12x", "keys.cfg: line 2: descrambler.seed is not an integer .*; the built-in value stays"},
      {"descrambler.seed = 2147483648", "keys.cfg: line 2: descrambler.seed is not .*"},
      {"descrambler.multiplier =", "keys.cfg: line 2: descrambler.multiplier is not .*"},
      {"descrambler.modulus = 0", "keys.cfg: line 2: descrambler.modulus is not an integer from 1 to 2147483647; .*"},
      {"descrambler.increment = 0x10", "keys.cfg: line 2: descrambler.increment is not .*"},
      {"descrambler.shifts = 1,32", "keys.cfg: line 2: descrambler.shifts is not .*"},
      {"descrambler.shifts = 1,,2", "keys.cfg: line 2: descrambler.shifts is not .*"},
      {"descrambler.shifts = 1,2,", "keys.cfg: line 2: descrambler.shifts is not .*"},
      {"descrambler.shifts = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "keys.cfg: line 2: descrambler.shifts is not .*"},
      {"link.modulus = 0", "keys.cfg: line 2: link.modulus is not an integer from 1 to 2147483647; .*"},
      {"link.seed = 99999999999", "keys.cfg: line 2: link.seed is not .*"},
      {"link.multiplier = 7 9", "keys.cfg: line 2: link.multiplier is not .*"},
      {"link.increment = +", "keys.cfg: line 2: link.increment is not .*"},
      {"descrambler.header = SHORT", "keys.cfg: line 2: descrambler.header is not exactly 10 printable characters; .*"},
      {"element.key = 0123456789abcdef0123456789abcdeZ", "keys.cfg: line 2: element.key is not .*"},
      {"element.key = 0123456789abcdef", "keys.cfg: line 2: element.key is not .*"},
      {"descrambler.sed = 5", "keys.cfg: line 2: unknown setting \"descrambler.sed\"; ignored"},
      {"just words", "keys.cfg: line 2: no \"name = value\" line; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogCapture log;
    // The comment line in front makes the tested line number 2, the number the messages name.
    const DataKeys keys = ParseDataKeys(std::string("# keys\n") + c.line + "\n", "keys.cfg");
    EXPECT_TRUE(SameKeys(keys, BuiltInDataKeys()));
    // MatchesRegex has to match the whole message and ElementsAre allows exactly one; the
    // assertion also guards the [0] below.
    ASSERT_THAT(log.Messages(), ElementsAre(MatchesRegex(std::string("\\* [0-9]+\\|ParseDataKeys ") + c.message)));
    // Without a '=' find gives npos, and npos + 1 wraps to 0, so for "just words" the whole line
    // counts as the value.
    const std::string value = std::string(c.line).substr(std::string(c.line).find('=') + 1);
    // Short values prove nothing: the empty one after "descrambler.multiplier =" would be found in
    // any message. " 12x" has 4 characters and is checked.
    if (value.size() > 3) {
      EXPECT_EQ(log.Messages()[0].find(value), std::string::npos);  // keys are never logged
    }
  }
}

TEST_F(DataKeysTest, OneBadLineLeavesTheOthersRead) {
  LogCapture log;
  std::vector<std::string> problems;
  const DataKeys keys = ParseDataKeys("descrambler.seed = 99\ndescrambler.modulus = -1\nelement.key = " +
                                          OtherKeys().element_key + "\n",
                                      "keys.cfg", &problems);
  // The collected problem starts at the file name, while the logged line has a prefix before it.
  EXPECT_THAT(problems, ElementsAre(MatchesRegex("keys.cfg: line 2: descrambler.modulus is not .*")));
  EXPECT_EQ(keys.descrambler.seed, 99);
  EXPECT_EQ(keys.descrambler.modulus, BuiltInDataKeys().descrambler.modulus);
  EXPECT_EQ(keys.element_key, OtherKeys().element_key);
  EXPECT_THAT(log.Messages(), ElementsAre(MatchesRegex(".*line 2: descrambler.modulus is not .*")));
}

TEST_F(DataKeysTest, LoadingConfiguresTheDescrambler) {
  const std::string text = DataKeysText(OtherKeys());
  const std::string path = WriteBytes(folder_, "datakeys.cfg", std::vector<uint8_t>(text.begin(), text.end()));
  LogCapture log;
  LoadDataKeys(path);
  EXPECT_TRUE(SameKeys(CurrentDataKeys(), OtherKeys()));
  EXPECT_EQ(Encryptor::CurrentKeys().header, "ABCDEFGHIJ");
  // The start value is the seed's remainder by the modulus: -17 % 2147483647 stays -17.
  EXPECT_EQ(Encryptor::GeneratorValue(), -17);  // reset to the new start state

  LoadDataKeys(folder_ / "missing.cfg");  // a missing file means the built-in keys
  EXPECT_TRUE(SameKeys(CurrentDataKeys(), BuiltInDataKeys()));
  EXPECT_EQ(Encryptor::CurrentKeys().header, BuiltInDataKeys().descrambler.header);
  EXPECT_THAT(log.Messages(), ElementsAre("Data keys: " + path, "Data keys: built-in (no " + (folder_ / "missing.cfg") + ")"));
}

TEST_F(DataKeysTest, ElementKeyGivesTheCipherItsKeyAndChainingBlock) {
  const DataKeys keys = OtherKeys();
  EXPECT_EQ(ElementKeyText(keys), "0123456789abcdef0123456789ABCDEF");
  // The hash covers the whole element key, " and more" included, although the cipher key is only
  // its first 32 characters.
  EXPECT_EQ(ElementChainingText(keys), Sha256Hex(keys.element_key));
  EXPECT_TRUE(AesCipher(ElementKeyText(), ElementChainingText(), AesCipher::kChained).Ready());
  EXPECT_EQ(BuiltInDataKeys().element_key.size(), 43u);
}

TEST_F(DataKeysTest, ShippedKeysFileHoldsTheBuiltInKeys) {
  // The program's data are made with the keys in this file; the built-in values must agree.
  const std::vector<uint8_t> bytes = ReadFileBytes(VEXA_DATA_DIR "/Viewer/datakeys.cfg");
  // Empty text parses to the built-in keys, so without this stop an unreadable file would pass the
  // comparison below.
  ASSERT_FALSE(bytes.empty());
  std::vector<std::string> problems;
  EXPECT_TRUE(SameKeys(ParseDataKeys(BytesToString(bytes), "datakeys.cfg", &problems), BuiltInDataKeys()));
  EXPECT_THAT(problems, IsEmpty());
  // Stricter than equal keys: a changed comment, order or line end in the shipped file fails here
  // too.
  EXPECT_EQ(BytesToString(bytes), DataKeysText(BuiltInDataKeys()));
}
