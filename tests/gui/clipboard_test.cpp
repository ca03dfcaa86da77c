#include "gui/Clipboard.h"

#include <gtest/gtest.h>

#include "gui/Windows1252.h"
#include "log_tail.h"
#include "platform/Clipboard.h"

namespace {

TEST(Windows1252, ConvertsBothWaysAndReplacesWhatItCannotHold) {
  struct Case {
    std::string ansi;
    std::string utf8;
  };
  const Case both_ways[] = {
      {"plain", "plain"},
      {"Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},              // Grüße
      {"\x80 \x85 \x99", "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x84\xA2"},  // euro, ellipsis, trade mark
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},                          // undefined codes stay controls
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const Case& c : both_ways) {
    EXPECT_EQ(Windows1252ToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.ansi);
  }
  const Case only_to_ansi[] = {
      {"?", "\xE4\xB8\xAD"},            // a character 1252 lacks
      {"a?b", "a\xF0\x9F\x98\x80" "b"},  // outside the basic plane
      {"?a", "\xC3" "a"},                // cut sequence
      {"??", "\xC0\xAF"},                // overlong slash
      {"?", "\x80"},                     // stray continuation byte
  };
  for (const Case& c : only_to_ansi) EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.ansi) << c.utf8;
}

TEST(Clipboard, CopyPutsCarriageReturnLineFeedPairsWithoutDoublingThem) {
  platform::ScopedFakeClipboard clipboard;
  struct Case {
    std::string text;
    std::string on_clipboard;  // UTF-8
  };
  const Case cases[] = {
      {"one\ntwo\n", "one\r\ntwo\r\n"},
      {"one\r\ntwo", "one\r\ntwo"},
      {"stray\rreturn", "strayreturn"},
      {"caf\xE9\n", "caf\xC3\xA9\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CopyTextToClipboard(c.text);
    ASSERT_TRUE(clipboard.Content().has_value());
    EXPECT_EQ(*clipboard.Content(), c.on_clipboard);
  }
}

TEST(Clipboard, PasteDropsCarriageReturnsAndTrailingZeros) {
  platform::ScopedFakeClipboard clipboard;
  struct Case {
    std::optional<std::string> on_clipboard;  // UTF-8 put there by another program
    std::string pasted;
  };
  const Case cases[] = {
      {std::string("one\r\ntwo\r\n"), "one\ntwo\n"},
      {std::string("na\xC3\xAFve"), "na\xEFve"},
      {std::string("end\0\0", 5), "end"},
      {std::string("in\0side", 7), std::string("in\0side", 7)},
      {std::string("\0\0", 2), ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    clipboard.SetContent(c.on_clipboard);
    EXPECT_EQ(PasteTextFromClipboard(), c.pasted);
    EXPECT_EQ(clipboard.Content(), c.on_clipboard) << "pasting leaves the clipboard as it was";
  }
}

TEST(Clipboard, PasteTakesAtMostOneMebibyte) {
  platform::ScopedFakeClipboard clipboard;
  LogTail log;
  clipboard.SetContent(std::string(kMaxClipboardBytes, 'x'));
  EXPECT_EQ(PasteTextFromClipboard().size(), kMaxClipboardBytes);
  EXPECT_FALSE(log.Contains("Too much data"));

  clipboard.SetContent(std::string(kMaxClipboardBytes + 1, 'x'));
  EXPECT_EQ(PasteTextFromClipboard(), "");
  EXPECT_TRUE(log.Contains("Too much data on the clipboard!!!"));

  // The limit counts the program's bytes: a mebibyte of two-byte UTF-8 letters still pastes.
  std::string letters;
  for (std::size_t i = 0; i < kMaxClipboardBytes; ++i) letters += "\xC3\xA9";
  clipboard.SetContent(letters);
  EXPECT_EQ(PasteTextFromClipboard(), std::string(kMaxClipboardBytes, '\xE9'));
}

TEST(Clipboard, UnavailableClipboardCopiesNothingAndPastesNothing) {
  platform::ScopedFakeClipboard clipboard;
  clipboard.SetContent(std::string("kept"));
  clipboard.SetAvailable(false);
  CopyTextToClipboard("new");
  EXPECT_EQ(PasteTextFromClipboard(), "");
  clipboard.SetAvailable(true);
  EXPECT_EQ(PasteTextFromClipboard(), "kept");
}

}  // namespace
