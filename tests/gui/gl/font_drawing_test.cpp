// The shared fonts drawn into the frame: ink stays inside the measured box, carets blink with the
// caret flag, selections and matches change colour only over their characters.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/InputDispatch.h"
#include "gui/SharedFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/Tooltip.h"
#include "platform/Clock.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace font_drawing_test {

namespace {

// Draws text, carets, selections and tooltips with the toolkit's shared fonts and checks the
// pixels of the frame against the fonts' own measurements. Most tests follow one path: draw inside
// RenderFrame, then search the frame with FindInk or AnyPixelIs at positions worked out from
// TextWidth, PrefixWidth and LineHeight, so no glyph shapes are written down here. The fonts live
// in the toolkit and are set up when they are absent; the caret flag is shared too, and is put
// back after each test. The tooltip tests go through the control tree instead, with a fake clock
// that makes the tooltip due.
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kRed{255, 0, 0, 255};

// Both corners are inclusive. The start values are inside out, so the first pixel found sets all
// four sides through min and max, and x1 stays -1 when nothing was found.
struct InkBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < 0; }
};

class FontDrawing : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    // The fonts outlive a single test, so a later test finds them in place and skips the setup. A
    // message from the setup counts as a test failure.
    if (!Toolkit().DefaultFont) {
      ASSERT_TRUE(SetUpFonts([](const std::string& text, const std::string&) { ADD_FAILURE() << text; }));
    }
    saved_caret_ = Toolkit().Window.CaretVisible;
  }
  void TearDown() override {
    Toolkit().Window.CaretVisible = saved_caret_;
    GLTestFixture::TearDown();
  }

  // Bounds of every pixel that differs from the background by more than a trace.
  InkBox FindInk(ColorRGBA background = {0, 0, 0, 255}) const {
    InkBox box;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const ColorRGBA p = PixelAt(x, y);
        // The three channel differences are added up and alpha is left out. On black, (8, 8, 8)
        // sums to 24 and is skipped as a trace, while (9, 8, 8) counts as ink.
        if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) <= 24) continue;
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
    }
    return box;
  }

  bool saved_caret_ = false;
};

TEST_F(FontDrawing, TheThreeSharedFontsAreUsable) {
  for (const auto& font : {Toolkit().DefaultFont, Toolkit().SmallFont, Toolkit().FixedFont}) {
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->IsUsable()) << font->Name();
    EXPECT_NE(font->Texture().Id(), 0u) << font->Name();
  }
  EXPECT_EQ(Toolkit().DefaultFont->Name(), "Arial");
  EXPECT_EQ(Toolkit().SmallFont->Name(), "Arial^Helvetica^Arial Bold");
  EXPECT_EQ(Toolkit().FixedFont->Name(), "Consolas^Courier New^Courier^Terminal^System");
  // A narrow and a wide letter tell the two kinds of font apart: equal widths here, different
  // widths in the proportional font below.
  EXPECT_EQ(Toolkit().FixedFont->CharWidth('i'), Toolkit().FixedFont->CharWidth('W')) << "the fixed font is fixed-width";
  EXPECT_LT(Toolkit().DefaultFont->CharWidth('i'), Toolkit().DefaultFont->CharWidth('W'));
}

TEST_F(FontDrawing, InkStaysInsideTheMeasuredBox) {
  // The literal is split before the "e" because e is a hex digit: unsplit, the compiler would read
  // it as part of the \xDF escape.
  const std::string text = "Hello, Gr\xFC\xDF" "e\t42 (x)";
  for (const auto& font : {Toolkit().DefaultFont, Toolkit().SmallFont, Toolkit().FixedFont}) {
    SCOPED_TRACE(font->Name());
    int drawn = 0;
    RenderFrame([&] {
      glColor4ub(255, 255, 255, 255);
      drawn = font->DrawText(text, 40, 50);
    });
    const int width = font->TextWidth(text);
    // DrawText returns the width it advanced, which has to agree with the measurement callers use
    // for layout.
    EXPECT_EQ(drawn, width);
    const InkBox ink = FindInk();
    ASSERT_FALSE(ink.Empty()) << "nothing drawn";
    EXPECT_GE(ink.x0, 40);
    // With inclusive bounds, the last pixel of the box is 39 + width, so this leaves one pixel of
    // slack for smoothed edges. The bottom check below does the same.
    EXPECT_LE(ink.x1, 40 + width);
    EXPECT_GE(ink.y0, 50);
    EXPECT_LE(ink.y1, 50 + font->LineHeight());
    EXPECT_GT(ink.x1 - ink.x0, width / 2) << "the text should span most of its width";
  }
}

// Text is drawn a run at a time from the glyph quads, the per-character display lists stay for
// whoever calls them: both must put the very same pixels on the screen.
TEST_F(FontDrawing, ARunDrawsExactlyWhatItsCharactersDisplayListsDraw) {
  const std::string text = "Hello, Gr\xFC\xDF" "e \x01" "42 (x) \xA0W";  // \x01 has no glyph
  // Fractions of a pixel on purpose: the two ways of drawing must also agree on how a glyph
  // between pixels is placed and smoothed.
  const double x = 20.5, y = 30.25;
  for (const auto& font : {Toolkit().DefaultFont, Toolkit().SmallFont, Toolkit().FixedFont}) {
    SCOPED_TRACE(font->Name());
    std::vector<ColorRGBA> frames[2];
    for (int pass = 0; pass < 2; ++pass) {
      RenderFrame([&] {
        glColor4ub(255, 255, 255, 255);
        if (pass == 0) {
          font->DrawText(text, x, y);
          return;
        }
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, font->Texture().Id());
        // The list base is added to each byte of the text, so a character's code picks its display
        // list.
        glListBase(font->ListBase());
        // The lists are called in one go with no move between them, so each must advance the
        // matrix itself; the push and pop keep that advance from leaking out.
        glPushMatrix();
        // DrawText takes the top of the line, the lists start at their own origin further down, so
        // the difference is added to y here.
        glTranslated(x, y + font->LineHeight() - font->Size() / 2, 0);
        // The unsigned type matters for the bytes above 127: \xFC has to select list 252 past the
        // base, not a negative offset.
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
      });
      for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) frames[pass].push_back(PixelAt(px, py));
    }
    // Looks at the second pass, the last frame drawn. Without it, two blank frames would compare
    // as equal and pass.
    ASSERT_FALSE(FindInk().Empty());
    int differing = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
      const ColorRGBA a = frames[0][i], b = frames[1][i];
      differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(FontDrawing, CaretShowsOnlyWhileTheCaretFlagIsOn) {
  const Font& font = *Toolkit().DefaultFont;
  const int x = 40, y = 50;
  // The caret index counts the characters before the bar, so caret 1 stands after the "a".
  const int caret_x = x + font.PrefixWidth("ab", 1);
  struct Case {
    bool flag;
    bool show;
    int caret;
    bool expect_bar;
  };
  // The bar needs all three: the blink flag on, the caller's show argument true, and a caret index
  // that is not negative. Each later row takes away one of them.
  const Case cases[] = {
      {true, true, 1, true}, {false, true, 1, false}, {true, false, 1, false}, {true, true, -1, false},
  };
  for (const Case& c : cases) {
    Toolkit().Window.CaretVisible = c.flag;
    RenderFrame([&] {
      glColor4ub(255, 255, 255, 255);
      Toolkit().DefaultFont->DrawTextWithCaret("ab", c.caret, c.show, x, y);
    });
    // The bar starts 2 pixels above the line box, where no glyph reaches.
    const bool bar = AnyPixelIs(caret_x - 1, y - 2, caret_x + 1, y - 1, kWhite, 60);
    EXPECT_EQ(bar, c.expect_bar) << "flag " << c.flag << ", show " << c.show << ", caret " << c.caret;
    EXPECT_FALSE(AnyPixelIs(x - 10, y - 2, caret_x - 3, y - 1, kWhite, 60)) << "only one bar";
  }
}

TEST_F(FontDrawing, CaretAtALineEndShowsAtTheNextLineStartExceptOnTheLastLine) {
  Toolkit().Window.CaretVisible = true;
  const Font& font = *Toolkit().DefaultFont;
  const int x = 40, y = 50, lh = font.LineHeight();
  const std::vector<std::string> lines = {"ab", "cd"};
  struct Case {
    int caret;
    int bar_x, bar_top;  // where the bar's first two rows must be lit
  };
  // Caret indices run on through the lines: "ab" holds 0 and 1, "cd" holds 2 and 3. Index 2 is
  // thus both the end of the first line and the start of the second, and the second wins; index 4
  // has no next line to move to.
  const Case cases[] = {
      {2, x, y + lh - 2},                               // end of "ab": start of the next line
      {4, x + font.TextWidth("cd"), y + lh - 2},        // end of the last line: stays there
      {1, x + font.TextWidth("a"), y - 2},
  };
  for (const Case& c : cases) {
    RenderFrame([&] {
      glColor4ub(255, 255, 255, 255);
      Toolkit().DefaultFont->DrawLines(lines, c.caret, true, 0, 0, x, y);
    });
    EXPECT_TRUE(AnyPixelIs(c.bar_x - 1, c.bar_top, c.bar_x + 1, c.bar_top + 1, kWhite, 60)) << "caret " << c.caret;
    int bars = 0;  // the rows just above each line box hold at most the one bar
    // Row y + lh - 2 still belongs to the first line's box. It can be used for counting because
    // "ab" has no descenders, and a caret on the first line must end above it.
    for (int top : {y - 2, y + lh - 2})
      bars += AnyPixelIs(x - 10, top, x + 60, top, kWhite, 60) ? 1 : 0;
    EXPECT_EQ(bars, 1) << "caret " << c.caret;
  }
}

TEST_F(FontDrawing, SelectionColoursOnlyTheSelectedCharacters) {
  Font& font = *Toolkit().DefaultFont;
  const std::string text = "MMMMMMMM";
  const int x = 20, y = 40;
  // The edges of characters 2, 3 and 4: index 5 is the end of the selection and is not coloured
  // itself.
  const int lo = x + font.PrefixWidth(text, 2), hi = x + font.PrefixWidth(text, 5);
  RenderFrame([&] {
    glColor4ub(255, 255, 255, 255);
    // The ends are passed with the larger first, as when selecting backwards; the result has to be
    // the same range from 2 to 5.
    font.DrawTextWithSelection(text, 5, 2, kRed, false, x, y);
  });
  EXPECT_TRUE(AnyPixelIs(lo, y, hi, y + font.LineHeight(), kRed, 40));
  // The two pixels left out next to each edge allow for smoothed glyph borders that spill over it.
  EXPECT_FALSE(AnyPixelIs(x, y, lo - 2, y + font.LineHeight(), kRed, 40));
  EXPECT_FALSE(AnyPixelIs(hi + 2, y, x + font.TextWidth(text), y + font.LineHeight(), kRed, 40));
  // White again after the selection: the selection colour must not stay set for the rest of the
  // text.
  EXPECT_TRUE(AnyPixelIs(hi + 2, y, x + font.TextWidth(text), y + font.LineHeight(), kWhite, 40));

  // Across lines: the selection runs from index 2 of the first line to index 1 of the second.
  const std::vector<std::string> lines = {"MMM\n", "MMM"};
  RenderFrame([&] {
    glColor4ub(255, 255, 255, 255);
    // The line break counts as a character. The first line holds indices 0 to 3, so 5 is index 1
    // of the second line, and the red falls on the third M above and the first M below.
    font.DrawLinesWithSelection(lines, 5, 2, false, 0, 0, kRed, x, y);
  });
  const int lh = font.LineHeight(), m = font.CharWidth('M');
  EXPECT_TRUE(AnyPixelIs(x + 2 * m, y, x + 3 * m, y + lh - 1, kRed, 40));
  EXPECT_FALSE(AnyPixelIs(x, y, x + 2 * m - 2, y + lh - 1, kRed, 40));
  EXPECT_TRUE(AnyPixelIs(x, y + lh, x + m, y + 2 * lh, kRed, 40));
  EXPECT_FALSE(AnyPixelIs(x + m + 2, y + lh, x + 3 * m, y + 2 * lh, kRed, 40));

  RenderFrame([&] {
    glColor4ub(255, 255, 255, 255);
    font.DrawTextWithMatch("xxMMxx", "mm", kRed, x, y);  // A-Z fold: "mm" matches "MM"
  });
  // The match covers characters 2 and 3, so its edges are the widths of the first two and the
  // first four characters.
  const int match_lo = x + font.PrefixWidth("xxMMxx", 2), match_hi = x + font.PrefixWidth("xxMMxx", 4);
  EXPECT_TRUE(AnyPixelIs(match_lo, y, match_hi, y + font.LineHeight(), kRed, 40));
  EXPECT_FALSE(AnyPixelIs(x, y, match_lo - 2, y + font.LineHeight(), kRed, 40));
}

TEST_F(FontDrawing, LinesBeforeTheFirstLeaveTheirPlaceEmpty) {
  Font& font = *Toolkit().DefaultFont;
  const int y = 10, lh = font.LineHeight();
  RenderFrame([&] {
    glColor4ub(255, 255, 255, 255);
    // The 3 is the first line to draw. "Dd" and "Ee" keep the places they have in the full list,
    // three and four line heights below y, and do not move up to the top.
    font.DrawLines({"Aa", "Bb", "Cc", "Dd", "Ee"}, -1, false, 3, 0, 30, y);
  });
  const InkBox ink = FindInk();
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.y0, y + 3 * lh);
  EXPECT_LE(ink.y1, y + 5 * lh);
  EXPECT_GT(ink.y1, y + 4 * lh) << "both remaining lines are drawn";
}

TEST_F(FontDrawing, BackgroundBoxReachesTwoPixelsBeyondTheText) {
  Font& font = *Toolkit().DefaultFont;
  // The box is filled black, so it needs a background that is not black to show up.
  constexpr ColorRGBA kGrey{100, 100, 100, 255};
  const int x = 50, y = 60, width = font.TextWidth("Tip");
  RenderFrame(
      [&] {
        glColor4ub(255, 255, 255, 255);
        // Returns the width of the text alone, without the two pixels added on either side.
        EXPECT_EQ(font.DrawTooltipLines({"Tip", "", "Tip"}, x, y), width);
      },
      kGrey);
  EXPECT_TRUE(PixelIs(x - 1, y + 1, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(x + width + 1, y + 1, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(x - 4, y + 1, kGrey));
  EXPECT_TRUE(PixelIs(x + width + 4, y + 1, kGrey));
  EXPECT_TRUE(PixelIs(x + 1, y + font.LineHeight() + 2, kGrey)) << "an empty line draws no box";
  // The third line sits two line heights down: the empty line gets no box but still takes up its
  // height.
  EXPECT_TRUE(PixelIs(x - 1, y + 2 * font.LineHeight() + 1, {0, 0, 0, 255}));
}

TEST_F(FontDrawing, HoverTooltipIsWrappedAndDrawnBelowRightOfThePointer) {
  platform::ScopedFakeClock clock(0);
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  Control target(nullptr, "target", 10, 10, 50, 50);
  root.AddChild(&target);
  ScopedGuiState state(&root, kWidth, kHeight);
  target.SetTooltip("A tooltip long enough that three hundred pixels cannot hold it on one line.");
  SetHoverControl(&target);
  Toolkit().Input.current.x = 30.6;
  Toolkit().Input.current.y = 30.2;
  // The hover begins at clock 0, so moving the clock on afterwards is what makes the tooltip due.
  // Setting the time before the hover would leave no waiting time behind it.
  clock.Set(2000);
  RenderFrame([&] { root.Render(); });
  // Neither control has a border or a fill, so all ink in the frame belongs to the tooltip.
  const InkBox ink = FindInk();
  ASSERT_FALSE(ink.Empty()) << "no tooltip drawn";
  // The box starts 20 pixels below the pointer, which is at y 30.
  EXPECT_GE(ink.y0, 50);
  EXPECT_GT(ink.y1, 50 + Toolkit().DefaultFont->LineHeight()) << "wrapped into a second line";
  // The 320-pixel window cannot hold it right of x 50: it ends at the window's edge instead.
  EXPECT_GE(ink.x0, kWidth - 300 - 2 * kTooltipPadding) << "wrapped to 300 pixels";
  EXPECT_LE(ink.x1, kWidth - 1);
}

// A control filled with one colour.
class Filled : public Control {
 public:
  Filled(const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height, ColorRGBA colour)
      : Control(nullptr, name, top, left, width, height), colour_(colour) {}
  void OnDraw() override { FillRect(colour_); }

 private:
  ColorRGBA colour_;
};

// Tooltips were drawn inside the hover control's own pass: a neighbour drawn later covered them,
// and near the window's right edge they ran off it. Now they come after the whole tree, inside it.
TEST_F(FontDrawing, ATooltipAtTheRightEdgeIsDrawnWholeInsideTheWindowOverItsNeighbours) {
  platform::ScopedFakeClock clock(0);
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  // Covers x 120 to 320 and y 35 to 115, so the tooltip, starting at y 40, lies over it.
  Filled neighbour("neighbour", 35, kWidth - 200, 200, 80, kRed);  // drawn after the button
  Filled button("button", 10, kWidth - 30, 30, 20, {0, 0, 120, 255});
  // Children added earlier are drawn later, in front. The neighbour has to be added first, or it
  // could not cover what the button draws.
  root.AddChild(&neighbour);
  root.AddChild(&button);
  ScopedGuiState state(&root, kWidth, kHeight);
  const std::string tip = "Quits Tarvello Viewer.";
  button.SetTooltip(tip);
  SetHoverControl(&button);
  // The pointer is at x 310. Twenty pixels to its right would be 330, past the 320-pixel window,
  // so the box has to be pushed back to the left.
  Toolkit().Input.current.x = kWidth - 10;
  Toolkit().Input.current.y = 20;
  clock.Set(2000);
  RenderFrame([&] { root.Render(); });
  SaveFrame("Tooltip.AtTheRightEdge.png");

  const int box_width = Toolkit().DefaultFont->TextWidth(tip) + 2 * kTooltipPadding;
  const int box_height = Toolkit().DefaultFont->LineHeight() + 2 * kTooltipPadding;
  // The expected box ends exactly at the window's right edge, and its top is the pointer's y of 20
  // plus 20.
  const int left = kWidth - box_width, top = 40;
  EXPECT_TRUE(PixelIs(left, top + box_height / 2, {0, 0, 250, 255})) << "the left edge of the box";
  EXPECT_TRUE(PixelIs(kWidth - 1, top + box_height / 2, {0, 0, 250, 255})) << "the right edge, in the window";
  // Needs left - 2 to be at least 120, where the neighbour begins: a longer tip whose box is wider
  // than 198 pixels would break this check.
  EXPECT_TRUE(PixelIs(left - 2, top + box_height / 2, kRed)) << "the neighbour around it";
  EXPECT_TRUE(PixelIs(left + 1, top + 1, {0, 0, 0, 255})) << "the box over the neighbour";
  // The text: tint-coloured ink across the box, over what would be red.
  int lit = 0, first = kWidth, last = -1;
  for (int y = top; y < top + box_height; ++y)
    for (int x = left; x < kWidth; ++x) {
      const ColorRGBA p = PixelAt(x, y);
      // All three channels must be bright. This leaves out the red neighbour, the blue outline and
      // the black box, so only text is counted.
      if (p.r > 150 && p.g > 150 && p.b > 150) {
        ++lit;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  EXPECT_GT(lit, 40) << "the text is drawn";
  // The two pixels allow for the blank space a font may leave before its first letter; the check
  // below allows a little more after the last.
  EXPECT_LE(first, left + kTooltipPadding + 2) << "from its first letter";
  EXPECT_GE(last, kWidth - kTooltipPadding - 4) << "to its last, inside the window";
}

TEST_F(FontDrawing, ATooltipOfBlanksDrawsNoBox) {
  platform::ScopedFakeClock clock(0);
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  Control target(nullptr, "target", 10, 10, 50, 50);
  root.AddChild(&target);
  ScopedGuiState state(&root, kWidth, kHeight);
  // Two lines made of spaces only: the text is not empty, yet there is nothing in it to show.
  target.SetTooltip("  \n ");
  SetHoverControl(&target);
  Toolkit().Input.current.x = 30;
  Toolkit().Input.current.y = 30;
  clock.Set(2000);
  RenderFrame([&] { root.Render(); }, {90, 90, 90, 255});
  // FindInk gets the same grey the frame was cleared with. A black box would differ from it by 3 x
  // 90 = 270, far above the limit of 24.
  EXPECT_TRUE(FindInk({90, 90, 90, 255}).Empty()) << "no empty box";
}

}  // namespace

}  // namespace font_drawing_test
