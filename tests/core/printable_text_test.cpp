// Text from files printed in messages: what a terminal would act on is escaped, readable text is
// kept as it is.
#include "core/PrintableText.h"

#include <gtest/gtest.h>

TEST(PrintableText, EscapesWhatATerminalActsOnAndKeepsReadableText) {
  const struct {
    const char* what;
    std::string text, printed;
  } cases[] = {
      {"plain text with DICOM's backslash", "Doe^Jane 0.5\\0.75", "Doe^Jane 0.5\\0.75"},
      {"an escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"line breaks, tab, NUL and DEL", std::string("a\nb\rc\td\0e\x7f", 10), "a\\x0Ab\\x0Dc\\x09d\\x00e\\x7F"},
      {"UTF-8 letters", "M\xC3\xBCller \xE6\x9D\xB1 \xF0\x9F\x98\x80", "M\xC3\xBCller \xE6\x9D\xB1 \xF0\x9F\x98\x80"},
      {"a C1 control (CSI) in UTF-8 and as a byte", "\xC2\x9B" "2J \x9B" "2J", "\\xC2\\x9B2J \\x9B2J"},
      {"Latin-1, no UTF-8", "M\xFCller", "M\\xFCller"},
      {"an overlong and a cut sequence", "\xC0\xAF \xE6\x9D", "\\xC0\\xAF \\xE6\\x9D"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.printed) << c.what;
}
