/*
 * Pins down the exact results of the string helpers, with the weight on edge cases: empty text,
 * embedded zero bytes, bytes above 127, positions past the end and values out of range. Tables of
 * inputs and expected results are walked by a loop, and single expectations cover what doesn't fit
 * a table. Inverse helpers are checked against each other: bytes go to hex and back, and a written
 * record is fed to the reader. The tests share only the constant and the byte builder below, so
 * they can run in any order.
 */
#include "core/StringHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <sstream>

namespace {
// Built by count because a "\0" literal converts to an empty std::string: the conversion stops at
// the first zero byte.
const std::string kZero(1, '\0');

// Takes ints so that values such as 0xA0 can be listed without a narrowing error where char is
// signed. Zero bytes are appended like others, so the result may hold them anywhere.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text.push_back(static_cast<char>(v));
  return text;
}
}  // namespace

// The lowest signed values are listed because they have no positive counterpart: negating them
// before printing would overflow. Doubles have exactly five decimals, trailing zeros included, so
// 12345.678901 gives "12345.67890".
TEST(StringHelpers, NumbersToText) {
  struct Case {
    std::string got, expected;
  } cases[] = {
      {IntToString(INT32_MIN), "-2147483648"},
      {IntToString(0), "0"},
      {UIntToString(UINT32_MAX), "4294967295"},
      {Int64ToString(INT64_MIN), "-9223372036854775808"},
      {ByteToString(255), "255"},
      {ByteToString(7), "7"},
      {BoolToString(true), "1"},
      {BoolToString(false), "0"},
      {DoubleToString(1.0 / 3.0), "0.33333"},
      {DoubleToString(12345.678901), "12345.67890"},
      {DoubleToString(0.5), "0.50000"},
      {DoubleToString(-2), "-2.00000"},
      {DoubleToString(0.1f), "0.10000"},
      {CharToString('\0'), kZero},
      {MakeString(nullptr), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(StringHelpers, FormatStringHasExactlyItsLength) {
  const std::string long_text(5000, 'x');
  const std::string made = FormatString("<%s|%d>", long_text.c_str(), 42);
  EXPECT_EQ(made.size(), 5005u);
  // Index 0 is '<' and the x's fill 1 to 5000, so the tail from 5000 starts with the last x.
  // Together with the size, 1 + 5000 + 1 + 2 + 1 = 5005, this shows that nothing was cut off or
  // added.
  EXPECT_EQ(made.substr(5000), "x|42>");
  EXPECT_EQ(FormatString("%s", ""), "");
  EXPECT_EQ(FormatString("%c%c", 'a', 0), Bytes({'a', 0}));  // a zero byte inside is kept
}

// Numbers are read like scanf: white space first, then as much as forms a number. Out of range
// values clamp to the type's range instead of overflowing.
TEST(StringHelpers, TextToNumbers) {
  // The two flags differ for ".5": an integer read finds no digit before the point, while a
  // floating read gets 0.5. The values can differ too: "1e3" is 1 as an integer, which stops at
  // the 'e', but 1000 as a double.
  struct Case {
    const char* text;
    bool is_integer, is_number;
    int32_t as_int;
    double as_double;
  } cases[] = {
      {" 42abc", true, true, 42, 42.0},
      {"abc", false, false, 0, 0.0},
      {"12x", true, true, 12, 12.0},
      {"", false, false, 0, 0.0},
      {"   ", false, false, 0, 0.0},
      {"-17", true, true, -17, -17.0},
      {"+8", true, true, 8, 8.0},
      {"-", false, false, 0, 0.0},
      {"2.75", true, true, 2, 2.75},
      {".5", false, true, 0, 0.5},
      {"1e3", true, true, 1, 1000.0},
      {"\t\n 7", true, true, 7, 7.0},
      {"2147483647", true, true, INT32_MAX, 2147483647.0},
      {"2147483648", true, true, INT32_MAX, 2147483648.0},
      {"-2147483649", true, true, INT32_MIN, -2147483649.0},
      {"99999999999999999999999", true, true, INT32_MAX, 1e23},
      {"-99999999999999999999999", true, true, INT32_MIN, -1e23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsInteger(c.text), c.is_integer);
    EXPECT_EQ(IsNumber(c.text), c.is_number);
    EXPECT_EQ(ToInt(c.text), c.as_int);
    EXPECT_DOUBLE_EQ(ToDouble(c.text), c.as_double);
    EXPECT_FLOAT_EQ(ToFloat(c.text), static_cast<float>(c.as_double));
  }
  // 1e39 fits a double but exceeds the largest float, about 3.4e38. The exact comparison would
  // fail on infinity, so the clamp must give a finite value.
  EXPECT_EQ(ToFloat("1e39"), FLT_MAX);
  EXPECT_EQ(ToFloat("-1e39"), -FLT_MAX);
  // The C library's floating conversions accept "nan" as a number, so a helper built on them has
  // to turn it into 0 itself.
  EXPECT_EQ(ToDouble("nan"), 0.0);
}

TEST(StringHelpers, TrimAndTrimChar) {
  struct Case {
    std::string text, trimmed;
  } cases[] = {
      {" a ", "a"}, {"a ", "a"}, {" ", ""}, {"", ""}, {"\t\r\n\v\fa b\n", "a b"}, {"x", "x"},
      {Bytes({0xA0, 'a', 0xA0}), Bytes({0xA0, 'a', 0xA0})},  // bytes above 127 are never white space
  };
  for (const Case& c : cases) EXPECT_EQ(Trim(c.text), c.trimmed) << '"' << c.text << '"';

  // One letter followed by 1023 zero bytes, as in a fixed-size character buffer: trimming must
  // work on the string's size, not stop at a terminator.
  std::string buffer(1024, '\0');
  buffer[0] = 'A';
  EXPECT_EQ(TrimChar(buffer, '\0'), "A");
  EXPECT_EQ(TrimChar("--a-b--", '-'), "a-b");
  EXPECT_EQ(TrimChar("----", '-'), "");
}

TEST(StringHelpers, ReplaceAndRemove) {
  struct Case {
    std::string text, pattern, replacement, all, first;
  } cases[] = {
      {"a^b^c^d", "^", "AND", "aANDbANDcANDd", "aANDb^c^d"},
      {"    ", "  ", " ", "  ", "   "},  // inserted text is never searched again
      {"aaa", "a", "aa", "aaaaaa", "aaaa"},
      {"abc", "x", "y", "abc", "abc"},
      {"", "a", "b", "", ""},
      {"abc", "", "y", "abc", "abc"},
      {"abc", "c", "", "ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.pattern);
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.all);
    EXPECT_EQ(ReplaceFirst(c.text, c.pattern, c.replacement), c.first);
  }

  // Unlike ReplaceAll, removal also catches matches formed by the join: taking "ab" out of "aabb"
  // leaves "ab", which goes too. Order matters in "ababa": removing the match at 0 leaves "ba",
  // while the one at 2 would leave "ab".
  struct RemoveCase {
    std::string text, pattern, left;
  } removes[] = {{"aabb", "ab", ""},      {"xabyab", "ab", "xy"}, {"abc", "", "abc"},
                 {"", "a", ""},          {"ababa", "aba", "ba"},  // the first occurrence goes first
                 {"a\r\nb\r", "\r", "a\nb"}};
  for (const RemoveCase& c : removes) EXPECT_EQ(RemoveAll(c.text, c.pattern), c.left) << c.text;
  // A megabyte with an occurrence every other character (a pasted text's line ends): both build
  // the result as they read, where working in place moved the rest of the text at each occurrence.
  std::string lines;
  while (lines.size() < (1u << 20)) lines += "a\r";
  EXPECT_EQ(RemoveAll(lines, "\r"), std::string(lines.size() / 2, 'a'));
  EXPECT_EQ(ReplaceAll(lines, "\r", "\n").size(), lines.size());
  EXPECT_EQ(ReplaceAll(lines, "\r", "").size(), lines.size() / 2);

  // Matches are counted without overlap, at 0 and 2; counting overlaps would give 3.
  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("", "a"), 0);
  EXPECT_EQ(CountOccurrences("abc", ""), 0);
}

// A separator ends a piece, so a trailing one adds no empty piece: "a,b," gives two and "," gives
// one. The log tests rely on this when they split a file at its line ends and count the lines.
TEST(StringHelpers, Split) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,b,,c", {"a", "b", "", "c"}},
      {",a", {"", "a"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {"", {}},
      {"abc", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text, ','), c.pieces) << c.text;
}

TEST(StringHelpers, PiecesAndPositions) {
  EXPECT_EQ(SubString("abc", 3, 1), "");
  // A start past the end gives empty text, where std::string::substr would throw.
  EXPECT_EQ(SubString("abc", 9, 1), "");
  EXPECT_EQ(SubString("abcdef", 2, 100), "cdef");
  EXPECT_EQ(SubString("abcdef", 1, 2), "bc");
  EXPECT_EQ(SubString("abcdef", 1, 0), "");
  EXPECT_EQ(SubString("abcdef", 1, -5), "");

  EXPECT_EQ(FindSubstring("abcabc", "ca"), 2u);
  EXPECT_EQ(FindSubstring("abc", "x"), std::string::npos);
  EXPECT_EQ(FindSubstring("abc", nullptr), 0u);

  EXPECT_EQ(InsertAt("ac", "b", 1), "abc");
  EXPECT_EQ(InsertAt("ab", "c", 99), "abc");
  EXPECT_EQ(EraseCharAt("abc", 1), "ac");
  EXPECT_EQ(EraseCharAt("abc", 3), "abc");

  // The number is how many characters to add, not the final width: one zero turns "7" into "07",
  // and three dots make four characters.
  EXPECT_EQ(PadLeftZeros("7", 1), "07");
  EXPECT_EQ(PadLeftZeros("7", -1), "7");
  EXPECT_EQ(PadRight("7", 3, '.'), "7...");
  EXPECT_EQ(PadRight("7", 0, '.'), "7");

  const std::string mixed = "aZ09" + Bytes({0xE4, 0xC4});  // Latin-1 letters stay as they are
  EXPECT_EQ(ToUpper(mixed), "AZ09" + Bytes({0xE4, 0xC4}));
  EXPECT_EQ(ToLower(mixed), "az09" + Bytes({0xE4, 0xC4}));
}

TEST(StringHelpers, HexAndBytes) {
  EXPECT_EQ(HexToBytes("0aFF"), (std::vector<uint8_t>{10, 255}));
  // Only whole pairs count: "ab" gives 171 and the odd last digit is dropped.
  EXPECT_EQ(HexToBytes("abc"), (std::vector<uint8_t>{171}));
  EXPECT_EQ(HexToBytes(""), (std::vector<uint8_t>{}));
  EXPECT_EQ(HexToBytes("g1"), (std::vector<uint8_t>{0}));  // stops at the first non-digit
  EXPECT_EQ(HexToBytes("1g"), (std::vector<uint8_t>{1}));
  EXPECT_EQ(BytesToHex({10, 255}), "0AFF");
  EXPECT_EQ(BytesToHex({}), "");
  EXPECT_EQ(BytesToString({'a', 0, 'b'}), Bytes({'a', 0, 'b'}));
  const std::vector<uint8_t> all = [] {
    std::vector<uint8_t> v;
    for (int i = 0; i < 256; ++i) v.push_back(static_cast<uint8_t>(i));
    return v;
  }();
  EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}

TEST(StringHelpers, LengthPrefixedRecord) {
  std::ostringstream out;
  WriteLengthPrefixedString(out, "abc");
  // The block size comes first, low byte first, and counts the closing zero: 4 for "abc". The text
  // length, 3, follows, then the block itself.
  EXPECT_EQ(out.str(), Bytes({4, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0}));

  // Two records back to back: the second read succeeds only if the first consumed exactly its 12
  // bytes.
  std::istringstream in(out.str() + out.str());
  std::string target;
  ReadLengthPrefixedString(in, target);
  EXPECT_EQ(target, "abc");
  ReadLengthPrefixedString(in, target);
  EXPECT_EQ(target, "abc");
  EXPECT_TRUE(in.good());

  // The text ends at the first zero byte of the block; the length field is not trusted.
  std::istringstream zero_inside(Bytes({4, 0, 0, 0, 9, 0, 0, 0, 'a', 0, 'b', 'c'}));
  ReadLengthPrefixedString(zero_inside, target);
  EXPECT_EQ(target, "a");

  // A block cut short gives the bytes that were there.
  std::istringstream short_block(Bytes({9, 0, 0, 0, 8, 0, 0, 0, 'x', 'y'}));
  ReadLengthPrefixedString(short_block, target);
  EXPECT_EQ(target, "xy");
  EXPECT_TRUE(short_block.fail());

  std::ostringstream failed_out;
  failed_out.setstate(std::ios::failbit);
  WriteLengthPrefixedString(failed_out, "abc");
  EXPECT_EQ(failed_out.str(), "");
}

// A corrupt block size must not allocate gigabytes: above 1 MiB the read fails and the target
// keeps its text; exactly 1 MiB is still read.
TEST(StringHelpers, LengthPrefixedBlockIsCapped) {
  std::string target = "kept";
  std::istringstream huge(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 'a', 'b', 'c', 0}));
  ReadLengthPrefixedString(huge, target);
  EXPECT_TRUE(huge.fail());
  EXPECT_EQ(target, "kept");

  // The size bytes give 0x100001, one above the cap of 1048576. The stream really holds that many
  // bytes, so the kept target comes from the cap and not from a short read.
  std::istringstream just_above(Bytes({1, 0, 0x10, 0, 0, 0, 0, 0}) + std::string(kMaxLengthPrefixedBlock + 1, 'q'));
  ReadLengthPrefixedString(just_above, target);
  EXPECT_EQ(target, "kept");

  std::istringstream at_cap(Bytes({0, 0, 0x10, 0, 0, 0, 0, 0}) + std::string(kMaxLengthPrefixedBlock, 'q'));
  ReadLengthPrefixedString(at_cap, target);
  EXPECT_EQ(target.size(), kMaxLengthPrefixedBlock);

  // The record itself is well formed, so only the stream's earlier failure can keep the target
  // unchanged.
  std::istringstream already_failed(Bytes({4, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0}));
  already_failed.setstate(std::ios::failbit);
  target = "kept";
  ReadLengthPrefixedString(already_failed, target);
  EXPECT_EQ(target, "kept");
}

TEST(StringHelpers, TextResources) {
  EXPECT_FALSE(LoadTextResource(135).empty());  // the agreement text
  EXPECT_EQ(LoadTextResource(999999), "");
}
