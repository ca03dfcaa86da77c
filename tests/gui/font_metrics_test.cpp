// Measuring with a pinned font file: DejaVu Sans Mono at size 9 draws every printable character
// 7 pixels wide with a line height of 18, so every expected value below can be counted by hand.
// Without an OpenGL context the font renders and measures its glyphs but makes no lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/Font.h"
#include "gui/FontLookup.h"
#include "gui/GlyphAtlas.h"
#include "gui/SharedFonts.h"
#include "gui/ToolkitContext.h"
#include "log_tail.h"

namespace font_metrics_test {

namespace {

const char kMonoFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int kChar = 7;

class PinnedFont {
 public:
  explicit PinnedFont(const std::string& file) { PinFontFile(file); }
  ~PinnedFont() { PinFontFile(""); }
};

// Tab stops 8 blanks (56) apart, never closer than 2 blanks (14): the default font's multipliers.
class MonoFont : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(font_.Load(9, "Consolas", 8, 2)); }
  PinnedFont pin_{kMonoFile};
  Font font_;
};

TEST_F(MonoFont, LoadsWidthsLineHeightAndTabSettingsWithoutAContext) {
  EXPECT_EQ(font_.LineHeight(), 18);
  EXPECT_EQ(font_.Size(), 9);
  EXPECT_EQ(font_.Name(), "Consolas");
  EXPECT_EQ(font_.TabWidth(), 8 * kChar);
  EXPECT_EQ(font_.MinimumTabGap(), 2 * kChar);
  EXPECT_EQ(font_.ListBase(), 0u);
  EXPECT_FALSE(font_.IsUsable());  // no context: nothing to draw with
  for (int c = 0; c < 256; ++c) {
    const int expected = c == '\t' ? 8 * kChar : (c < 32 || c == 127) ? 0 : kChar;
    EXPECT_EQ(font_.CharWidth(static_cast<unsigned char>(c)), expected) << "code " << c;
  }
}

TEST_F(MonoFont, TextWidthFollowsTabStops) {
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"\t", 56},
      {"ab\tc", 56 + 7},             // the first stop is far enough away
      {"abcdefg\tc", 112 + 7},       // 7 pixels short of the first stop: one stop further
      {"abcdefgh\t", 112},           // a tab at a stop goes to the next one
      {"a\tb\tc", 56 + 56 + 7},
      {"\x01\x7f\x1f", 0},           // control codes have no width
      {"caf\xE9 \xFF", 6 * kChar},   // Latin-1 letters measure like the others
  };
  for (const Case& c : cases) EXPECT_EQ(font_.TextWidth(c.text), c.width) << '"' << c.text << '"';

  PinnedFont pin(kMonoFile);
  Font fixed;  // the fixed font's multipliers: stops 4 blanks apart, at least 1 blank
  ASSERT_TRUE(fixed.Load(9, "Consolas", 4, 1));
  EXPECT_EQ(fixed.TextWidth("abc\t"), 28);
  EXPECT_EQ(fixed.TextWidth("abcd\t"), 56);
}

TEST_F(MonoFont, PrefixAndWidestLine) {
  EXPECT_EQ(font_.PrefixWidth("a\tb", 2), 7 + 56);  // a tab counts its width, not a stop
  EXPECT_EQ(font_.PrefixWidth("abc", 10), 21);
  EXPECT_EQ(font_.PrefixWidth("abc", -1), 0);
  EXPECT_EQ(font_.MaxLineWidth({}), 0);
  EXPECT_EQ(font_.MaxLineWidth({"a", "abc\t", "ab"}), 56);
}

TEST_F(MonoFont, FitTextShortensToEndInDots) {
  struct Case {
    const char* text;
    int width;
    const char* fitted;
  };
  // "..." is 21 wide, so the room for characters is width - 22.
  const Case cases[] = {
      {"abcdefghij", 71, "abcdefghij"},   // narrower than the width
      {"abcdefghij", 70, "abcdef..."},    // exactly as wide: shortened
      {"abcdefghij", 30, "a..."},
      {"abcdefghij", 25, "abcdefghij"},   // the first character alone passes the room
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(font_.FitText(c.text, c.width), c.fitted) << c.text << " in " << c.width;
}

TEST_F(MonoFont, WrapTextCutsAfterBlanksAndAtLineBreaks) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 56, {"aaa bbb ", "ccc"}},        // two words fit, the blank stays with them
      {"aaa bbb ccc", 60, {"aaa bbb ", "ccc"}},
      {"ab\ncd", 100, {"ab\n", "cd"}},
      {"ab\n", 100, {"ab\n"}},
      {"abcdefghij", 35, {"abcd", "efghi", "j"}},      // no blank: cut before the overflowing letter;
                                                       // a continued line's first letter is not measured
      {"W", 5, {"", "W"}},                             // wider than the width: an empty first line
      {"a\nb", 0, {"a\n", "b"}},                       // no width: line breaks only
      {"a\n\nb", -3, {"a\n", "\n", "b"}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = font_.WrapText(c.text, c.width);
    EXPECT_EQ(lines, c.lines) << '"' << c.text << "\" in " << c.width;
    if (c.width > 0) {
      std::string joined;
      for (const std::string& line : lines) joined += line;
      EXPECT_EQ(joined, c.text) << "the lines keep every character";
    }
  }
}

TEST_F(MonoFont, FittingLengthCountsTheCharactersWithinTheRoom) {
  struct Case {
    const char* text;
    int room;
    std::size_t fitting;
  };
  const Case cases[] = {
      {"abc", 21, 3},  // exactly as wide
      {"abc", 20, 2},
      {"abc", 0, 0},
      {"abc", -5, 0},
      {"", 0, 0},
      {"a\tb", 55, 1},  // the tab goes to its stop at 56
      {"a\tb", 56, 2},
      {"a\x01b", 7, 2},  // a character without a width fits where the one before it ends
  };
  for (const Case& c : cases) EXPECT_EQ(font_.FittingLength(c.text, c.room), c.fitting) << c.text << " in " << c.room;
}

// A title, label or text run of a megabyte (a pasted search, a hostile page) was fitted by cutting
// a character at a time and measuring again, and wrapped by moving the whole rest of the text after
// every line: seconds to minutes for each. Now each costs its length at most, fitting only what fits.
TEST_F(MonoFont, AMegabyteOfTextFitsAndWrapsAtTheCostOfItsLength) {
  std::string words;
  while (words.size() < (1u << 20)) words += "abc ";
  EXPECT_EQ(font_.FittingLength(words, 700), 100u);
  EXPECT_EQ(font_.FitText(words, 700), words.substr(0, 96) + "...");
  // Two words a line ("abc abc " is 56 wide): every line the same, the lines joined the text.
  const std::vector<std::string> lines = font_.WrapText(words, 56);
  ASSERT_EQ(lines.size(), words.size() / 8);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "abc abc "), static_cast<std::ptrdiff_t>(lines.size()));
  // Only the lines asked for: a tooltip takes what its window can show.
  EXPECT_EQ(font_.WrapText(words, 56, 3), (std::vector<std::string>{"abc abc ", "abc abc ", "abc abc "}));
  EXPECT_EQ(font_.WrapText("a\nb\nc", 0, 2), (std::vector<std::string>{"a\n", "b\n"}));
  // One word of a megabyte: cut before each letter that overflows.
  const std::vector<std::string> cut = font_.WrapText(std::string(1 << 20, 'w'), 700);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut[0], std::string(99, 'w'));
  std::size_t joined = 0;
  for (const std::string& line : cut) joined += line.size();
  EXPECT_EQ(joined, 1u << 20);
}

TEST_F(MonoFont, IndexAtXAndAtPoint) {
  struct XCase {
    const char* line;
    double x;
    int index;
  };
  const XCase x_cases[] = {
      {"abc", -1, 0}, {"abc", 0, 0},   {"abc", 2.9, 0}, {"abc", 3, 1},    // nearer to the next gap
      {"abc", 9.9, 1}, {"abc", 10, 2}, {"abc", 21, 3},  {"abc", 500, 3},  // at or past the end: length
      {"ab\n", 500, 2},                                                 // ... but before a line break
      // An empty line once gave 1 here, behind its line break, so a caret landed on the next line.
      {"\n", 500, 0},  {"\n", 0, 0}, {"", 5, 0},
  };
  for (const XCase& c : x_cases) EXPECT_EQ(font_.IndexAtX(c.line, c.x), c.index) << c.line << " at " << c.x;

  const std::vector<std::string> lines = {"ab\n", "\n", "cde"};
  struct PointCase {
    double x, y;
    int index;
  };
  const PointCase point_cases[] = {
      {0, 0, 0},  {8, 5, 1},    {100, 17.9, 2}, {0, 18, 3},  {100, 30, 3},
      {0, 36, 4}, {100, 40, 7}, {0, 500, 4},    {0, -40, 0},
  };
  for (const PointCase& c : point_cases)
    EXPECT_EQ(font_.IndexAtPoint(lines, c.x, c.y), c.index) << "(" << c.x << ", " << c.y << ")";
  EXPECT_EQ(font_.IndexAtPoint({}, 10, 10), 0);
}

TEST(FontLoading, UnknownFamiliesFailWithTheNameError) {
  LogTail log;
  Font font;
  EXPECT_FALSE(font.Load(10, "Times^Comic Sans^", 8, 2));
  EXPECT_EQ(font.Name(), "ERROR");
  EXPECT_EQ(font.LineHeight(), 0);
  EXPECT_EQ(font.TabWidth(), 50);  // never loaded: the tab settings stay as made
  EXPECT_EQ(font.MinimumTabGap(), 25);
  EXPECT_EQ(font.TextWidth("ab\tc"), 50);
  EXPECT_TRUE(log.Contains("Fonts: Times^Comic Sans^, 10"));
  EXPECT_TRUE(log.Contains("Attempting to Load From Resources"));
  EXPECT_FALSE(log.Contains("Using Font: "));
}

TEST(FontLoading, FamilyListIsSearchedInOrder) {
  LogTail log;
  Font font;
  ASSERT_TRUE(font.Load(9, "Times^Courier^Consolas", 4, 1));
  EXPECT_EQ(font.Name(), "Times^Courier^Consolas");
  EXPECT_TRUE(log.Contains("Using Font: Liberation Mono Regular"));
  EXPECT_FALSE(log.Contains("DejaVu Sans Mono"));
}

TEST(FontLoading, FileThatIsNotAFontFails) {
  PinnedFont pin("/nonexistent/font.ttf");
  Font font;
  EXPECT_FALSE(font.Load(10, "Arial", 8, 2));
  EXPECT_EQ(font.Name(), "ERROR");
}

TEST(FontLookup, OnlyTheAliasTableIsKnown) {
  struct Case {
    const char* name;
    const char* face;  // nullptr: not found
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans Regular"},     {"Helvetica", "Liberation Sans Regular"},
      {"Arial Bold", "Liberation Sans Bold"},   {"Courier New", "Liberation Mono Regular"},
      {"Courier", "Liberation Mono Regular"},   {"Consolas", "DejaVu Sans Mono Book"},
      {"Terminal", "DejaVu Sans Mono Book"},    {"System", "DejaVu Sans Mono Book"},
      {"arial", nullptr},                       {"Arial Black", nullptr},
      {"DejaVu Sans", nullptr},                 {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = FindSystemFontFile(c.name);
    if (c.face == nullptr) {
      EXPECT_FALSE(found.has_value()) << c.name;
    } else {
      ASSERT_TRUE(found.has_value()) << c.name;
      EXPECT_EQ(found->entry.rfind(c.face, 0), 0u) << found->entry;
    }
  }
  PinnedFont pin(kMonoFile);
  ASSERT_TRUE(FindSystemFontFile("Arial").has_value());
  EXPECT_EQ(FindSystemFontFile("Arial")->path, kMonoFile);
  EXPECT_FALSE(FindSystemFontFile("Times").has_value()) << "pinning does not make unknown families known";
}

TEST(GlyphAtlas, GlyphsArePlacedInsideTheImageWithTheirCoverage) {
  struct Limits {
    GlyphTextureLimits limits;
    bool power_of_two;
  };
  for (const Limits& l : {Limits{{true, 8192}, false}, Limits{{false, 8192}, true}}) {
    GlyphAtlas atlas;
    ASSERT_TRUE(atlas.Build("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 10, l.limits));
    const int side = atlas.Side();
    if (l.power_of_two) {
      EXPECT_EQ(side & (side - 1), 0) << side;
    } else {
      EXPECT_EQ((side - 64) % 8, 0) << side;
    }
    EXPECT_FALSE(atlas.Cell('\t').present);
    EXPECT_FALSE(atlas.Cell(127).present);
    EXPECT_TRUE(atlas.Cell(' ').present);
    EXPECT_EQ(atlas.Cell(' ').width, 0);
    EXPECT_GT(atlas.Cell(' ').advance, 0);
    EXPECT_TRUE(atlas.Cell(0xA0).present) << "the no-break space keeps its advance";
    for (int c = 33; c < 256; ++c) {
      const GlyphCell& cell = atlas.Cell(static_cast<unsigned char>(c));
      if (c == 127 || c == 0xA0 || c == 0xAD) continue;
      ASSERT_TRUE(cell.present) << c;
      ASSERT_GT(cell.width * cell.height, 0) << c;
      EXPECT_LT(cell.x + cell.width, side);
      EXPECT_LT(cell.y + cell.height, side);
      int ink = 0;
      for (int y = cell.y; y < cell.y + cell.height; ++y)
        for (int x = cell.x; x < cell.x + cell.width; ++x) ink += atlas.Pixels()[y * side + x] > 0;
      EXPECT_GT(ink, 0) << "code " << c << " lost its coverage";
    }
  }
}

TEST(SharedFonts, SetUpFontsExplainsWhyItGivesUp) {
  struct Message {
    std::string text, caption;
  };
  std::vector<Message> shown;
  const auto show = [&](const std::string& text, const std::string& caption) { shown.push_back({text, caption}); };

  {  // No context: the default font loads but makes no display lists, so it is not usable.
    LogTail log;
    Toolkit().DefaultFont.reset();
    EXPECT_FALSE(SetUpFonts(show));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Please find and install the font(s) Arial Bold, Helvetica, or Arial.  Contact Tarvello for Assistance.");
    EXPECT_EQ(shown[0].caption, "Font Loading Problem");
    EXPECT_TRUE(log.Contains("Unable to create font, quitting: Arial"));
    EXPECT_FALSE(Toolkit().SmallFont) << "start-up stops at the first font";
  }
  {  // Every family resolves to a file that cannot be opened: all three loads of the default fail.
    PinnedFont pin("/nonexistent/font.ttf");
    LogTail log;
    shown.clear();
    Toolkit().DefaultFont.reset();
    EXPECT_FALSE(SetUpFonts(show));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to create a font for rendering");
    EXPECT_EQ(shown[0].caption, "Font Problem");
    EXPECT_TRUE(log.Contains("Fonts: Arial, 10"));
    EXPECT_TRUE(log.Contains("Fonts: Helvetica, 10"));
    EXPECT_TRUE(log.Contains("Fonts: Arial Bold, 10"));
    EXPECT_EQ(Toolkit().DefaultFont->Name(), "ERROR");
  }
  shown.clear();
  EXPECT_TRUE(SetUpFonts(show)) << "once the default font exists, set-up is done";
  EXPECT_TRUE(shown.empty());
  Toolkit().DefaultFont.reset();
}

}  // namespace

}  // namespace font_metrics_test
