/*
 * Checks Windows-1252 against UTF-8 in both directions, then UTF-8 input that 1252 cannot hold or
 * that is malformed, which turns into question marks.
 */
#include "platform/Windows1252.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;

TEST(Windows1252, ConvertsBothWaysAndMarksWhatItCannotHold) {
  // 1252 assigns no character to 81 and 9D; they map to U+0081 and U+009D, so the round trip loses
  // nothing.
  const std::pair<std::string, std::string> both_ways[] = {
      {"plain", "plain"},
      {"Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"\x80 \x85 \x99 \x9F", "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x84\xA2 \xC5\xB8"},
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const auto& [ansi, utf8] : both_ways) {
    EXPECT_EQ(Windows1252ToUtf8(ansi), utf8);
    EXPECT_EQ(Utf8ToWindows1252(utf8), ansi);
  }
  // C0 can never start a sequence, so C0 AF gives two marks, while E0 80 AF gives one.
  const std::pair<std::string, std::string> only_to_ansi[] = {
      {"?", "\xE4\xB8\xAD"},             // a character 1252 lacks
      {"a?b", "a\xF0\x9F\x98\x80" "b"},  // outside the basic plane
      {"?a", "\xC3" "a"},                // cut short
      {"??", "\xC0\xAF"},                // overlong slash
      {"?", "\xE0\x80\xAF"},             // overlong in three bytes
      {"?", "\xED\xA0\x80"},             // a surrogate
      {"?", "\x80"},                     // stray continuation byte
  };
  for (const auto& [ansi, utf8] : only_to_ansi) EXPECT_EQ(Utf8ToWindows1252(utf8), ansi) << utf8;
}

}  // namespace
