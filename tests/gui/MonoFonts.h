// While it lives, DefaultFont and FixedFont are DejaVu Sans Mono at size 9 (pinned file), so every
// printable character is 7 pixels wide and a line 18 high and text positions can be counted by
// hand. Tabs: 8 blanks apart for the default font, 4 for the fixed one. With a GL context current
// the fonts can draw too. The previous fonts come back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gui/Font.h"
#include "gui/FontLookup.h"
#include "gui/SharedFonts.h"

class ScopedMonoFonts {
 public:
  static constexpr int kChar = 7;
  static constexpr int kLine = 18;

  ScopedMonoFonts() : savedDefault_(DefaultFont), savedFixed_(FixedFont) {
    PinFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    DefaultFont = Load(8, 2);
    FixedFont = Load(4, 1);
  }
  ~ScopedMonoFonts() {
    DefaultFont = savedDefault_;
    FixedFont = savedFixed_;
    PinFontFile("");
  }
  ScopedMonoFonts(const ScopedMonoFonts&) = delete;
  ScopedMonoFonts& operator=(const ScopedMonoFonts&) = delete;

 private:
  static std::shared_ptr<Font> Load(int tabs, int gap) {
    auto font = std::make_shared<Font>();
    EXPECT_TRUE(font->Load(9, "Consolas", tabs, gap));
    EXPECT_EQ(font->LineHeight(), kLine);
    EXPECT_EQ(font->CharWidth('a'), kChar);
    return font;
  }

  std::shared_ptr<Font> savedDefault_;
  std::shared_ptr<Font> savedFixed_;
};
