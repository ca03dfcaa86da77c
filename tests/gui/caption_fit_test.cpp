// A form's title shortened to the room before its close box.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/CaptionFit.h"

// Every character 10 pixels wide.
int32_t TenEach(const std::string& text) { return static_cast<int32_t>(text.size()) * 10; }

// The results page's long title ran under the text viewer's close box; now it ends before it.
TEST(CaptionFit, ALongCaptionEndsWithDotsInsideItsRoom) {
  struct Case {
    std::string text;
    int32_t room;
    std::string shown;
  } cases[] = {
      {"Search", 60, "Search"},                   // exactly fits
      {"Search", 100, "Search"},                  // room to spare
      {"Search results for lung", 100, "Search ..."},  // 7 kept + "..." = 100
      {"Search", 59, "Se..."},
      {"Search", 30, "..."},
      {"Search", 29, ""},                         // not even the dots fit
      {"", 0, ""},
  };
  for (const Case& k : cases) {
    const std::string shown = FitCaption(k.text, k.room, TenEach);
    EXPECT_EQ(shown, k.shown) << k.text << " in " << k.room;
    EXPECT_LE(TenEach(shown), std::max(k.room, 0));
  }
}
