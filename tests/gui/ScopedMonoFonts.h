// While it lives, DefaultFont and FixedFont are DejaVu Sans Mono (every character equally wide),
// loaded from its file at the program's own sizes without touching the system's font choice, so
// text positions can be counted by hand: the default font (size 10) draws every printable
// character 8 pixels wide, the fixed font (size 9) 7 pixels; both have lines 18 high. Tabs: 8
// blanks apart (at least 2) for the default font, 4 (at least 1) for the fixed one. With a GL
// context current the fonts can draw too; without one they measure only. The previous fonts come
// back afterwards. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/Font.h"
#include "gui/FontLookup.h"
#include "gui/ToolkitContext.h"

class ScopedMonoFonts {
 public:
  static constexpr int kChar = 8;       // DefaultFont
  static constexpr int kFixedChar = 7;  // FixedFont
  static constexpr int kLine = 18;      // both

  ScopedMonoFonts() : savedDefault_(Toolkit().DefaultFont), savedFixed_(Toolkit().FixedFont) {
    const std::string previousPin = PinnedFontFile();
    PinFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    Toolkit().DefaultFont = Load(10, "Arial", 8, 2, kChar);
    Toolkit().FixedFont = Load(9, "Consolas", 4, 1, kFixedChar);
    PinFontFile(previousPin);
  }
  ~ScopedMonoFonts() {
    Toolkit().DefaultFont = savedDefault_;
    Toolkit().FixedFont = savedFixed_;
  }
  ScopedMonoFonts(const ScopedMonoFonts&) = delete;
  ScopedMonoFonts& operator=(const ScopedMonoFonts&) = delete;

 private:
  static std::shared_ptr<Font> Load(int size, const char* list, int tabs, int gap, int charWidth) {
    auto font = std::make_shared<Font>();
    EXPECT_TRUE(font->Load(size, list, tabs, gap));
    EXPECT_EQ(font->LineHeight(), kLine);
    EXPECT_EQ(font->CharWidth('a'), charWidth);
    return font;
  }

  std::shared_ptr<Font> savedDefault_;
  std::shared_ptr<Font> savedFixed_;
};
