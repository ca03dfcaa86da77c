// Gives a test a known DefaultFont: DejaVu Sans Mono (every character equally wide) at the default
// font's size, loaded from its file without touching the system's font choice, and puts the
// previous DefaultFont back at the end. Without an OpenGL context the font measures but cannot draw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/FontLookup.h"
#include "gui/SharedFonts.h"

class ScopedDefaultFont {
 public:
  ScopedDefaultFont() : saved_(DefaultFont) {
    const std::string previousPin = PinnedFontFile();
    PinFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    auto font = std::make_shared<Font>();
    EXPECT_TRUE(font->Load(10, "Arial", 8, 2));
    PinFontFile(previousPin);
    DefaultFont = font;
  }
  ~ScopedDefaultFont() { DefaultFont = saved_; }
  ScopedDefaultFont(const ScopedDefaultFont&) = delete;
  ScopedDefaultFont& operator=(const ScopedDefaultFont&) = delete;

  int LineHeight() const { return DefaultFont->LineHeight(); }

 private:
  std::shared_ptr<Font> saved_;
};
