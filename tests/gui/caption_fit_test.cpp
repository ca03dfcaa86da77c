// A form's title shortened to the room before its close box.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/CaptionFit.h"
#include "ScopedMonoFonts.h"

namespace caption_fit_test {

// The results page's long title ran under the text viewer's close box; now it ends before it.
// Every character is 8 pixels wide, "..." 24; tab stops 64 apart.
TEST(CaptionFit, ALongCaptionEndsWithDotsInsideItsRoom) {
  ScopedMonoFonts fonts;
  const Font& font = *Toolkit().DefaultFont;
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    std::string text;
    int32_t room;
    std::string shown;
  } cases[] = {
      {"Search", 48, "Search"},                           // exactly fits
      {"Search", 100, "Search"},                          // room to spare
      {"Search results for lung", 100, "Search re..."},  // 9 kept + "..." = 96
      {"Search", 47, "Se..."},
      {"Search", 24, "..."},
      {"Search", 23, ""},  // not even the dots fit
      {"a\tb", 71, "a..."},  // the tab goes to its stop at 64: "a\t" and the dots would be 88
      {"", 0, ""},
      // A pasted search of a megabyte: measured only as far as it fits, every frame.
      {megabyte, 800, std::string(97, 'x') + "..."},
  };
  for (const Case& k : cases) {
    const std::string shown = FitCaption(k.text, k.room, font);
    EXPECT_TRUE(shown == k.shown) << k.text.substr(0, 30) << " in " << k.room << ": " << shown.substr(0, 30);
    EXPECT_LE(font.TextWidth(shown), std::max(k.room, 0));
  }
}

}  // namespace caption_fit_test
