#include "gui/Clipboard.h"

#include <gtest/gtest.h>

#include "log_tail.h"
#include "platform/Clipboard.h"

namespace {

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
  // The user hears of it too (here, without a message box, the message goes to the log).
  EXPECT_TRUE(log.Contains("more text than a text box takes at once"));

  // Past four bytes of UTF-8 a character, no text can fit: the read stops there.
  clipboard.SetContent(std::string(4 * kMaxClipboardBytes + 1, 'x'));
  EXPECT_EQ(PasteTextFromClipboard(), "");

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
