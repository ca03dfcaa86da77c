// gui/Font.h
// The program's one text renderer. A Font turns a system font file into one alpha texture holding
// the glyphs of the byte codes 0-255 (rendered at 192 dpi, drawn at half size), one display list
// per character that draws its glyph and moves the pen, and a table of advance widths. Text is
// drawn a run at a time from the same quads the lists hold, in one draw per run. All text of
// the user interface is measured, wrapped, hit-tested and drawn through it.
//
// Text is bytes: one byte one character, codes 128-255 drawn as the Latin-1 characters of the
// same value; codes 0-31 and 127 have no glyph and no width. Tabs (9) go to tab stops: the pen at
// w moves to the next multiple of the tab width, or one stop further when that is closer than the
// minimum tab gap. Coordinates are window pixels, y downwards; (x, y) of a line is the top-left
// corner of its line box, one LineHeight high.
//
// Ownership and threads: the program-wide fonts are held through shared pointers in the toolkit
// context (ToolkitContext.h; SharedFonts.h loads them).
// Load, the destructor and every Draw call run on the thread with the OpenGL context; measuring
// reads only the widths, which do not change after loading, so any thread may measure.
// Without a current context (headless tests) Load still renders and measures the glyphs, but makes
// no texture and no display lists (ListBase stays 0, IsUsable false) and drawing must not be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/LazyLock.h"
#include "gui/ColorRGBA.h"
#include "gui/GLTexture.h"
#include "gui/GlyphQuads.h"

class Font {
 public:
  Font();  // empty: tab width 50, minimum tab gap 25, no widths; logs "Make Font"
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Loads the first font of the "^"-separated family list that is found (FontLookup.h) at the size
  // in points and builds widths, texture and lists. Tab stops become tab_multiplier blank widths
  // apart, the minimum tab gap gap_multiplier blank widths. False, with Name() "ERROR", when no
  // family of the list is found or its file cannot be opened; another Load may follow.
  [[nodiscard]] bool Load(int32_t size, const std::string& list, int32_t tab_multiplier, int32_t gap_multiplier);

  // Loaded and drawable: line height and display lists exist (start-up refuses anything else).
  bool IsUsable() const { return line_height_ != 0 && list_base_ != 0; }
  int32_t LineHeight() const { return line_height_; }
  int32_t Size() const { return size_; }
  const std::string& Name() const { return name_; }  // the list last loaded, "ERROR" after a failure
  uint32_t ListBase() const { return list_base_; }
  int32_t TabWidth() const { return tab_width_; }
  int32_t MinimumTabGap() const { return minimum_tab_gap_; }
  int32_t CharWidth(unsigned char c) const { return widths_.empty() ? 0 : widths_[c]; }
  const GLTexture& Texture() const { return texture_; }

  // Measuring, in drawn pixels.
  int32_t TextWidth(const std::string& text) const;                // with tab stops
  int32_t PrefixWidth(const std::string& text, int32_t n) const;  // first n characters, a tab = tab width
  int32_t MaxLineWidth(const std::vector<std::string>& lines) const;  // 0 for none
  // How many leading characters of the text are at most room pixels wide (tab stops counted): the
  // text's length when it all fits, 0 for a negative room. Measures no further than the first
  // character that does not fit, so a long text costs only what fits of it.
  std::size_t FittingLength(const std::string& text, int32_t room) const;
  // What of a one-line text can show in room pixels from its start: the characters that fit and
  // the one the edge cuts (a clip may show part of it). Drawing only this costs what is shown.
  std::string ShownPart(const std::string& text, int32_t room) const;
  // The text when its width is less than width, else cut to end in "..." within width. Measures
  // only what fits.
  std::string FitText(const std::string& text, int32_t width) const;
  // Lines of at most width pixels, cut after the last blank that fits (or before the character that
  // overflows) and at line feeds. Each line keeps the blank or line feed where it was cut, so the
  // lines joined give the text back. Width 0 or less: cut at line feeds only. With max_lines, no
  // more than that many lines, the first ones (wrapping stops there).
  std::vector<std::string> WrapText(const std::string& text, int32_t width,
                                    std::size_t max_lines = SIZE_MAX) const;
  // The character index in one line nearest to the offset x; the length at or past its end (minus
  // one when it ends in a line feed).
  int32_t IndexAtX(const std::string& line, double x) const;
  // The index into the joined lines at (x, y) from the first line's top-left corner.
  int32_t IndexAtPoint(const std::vector<std::string>& lines, double x, double y) const;

  // Drawing, in the current OpenGL colour with the glyphs' alpha; each returns the width drawn.
  // A caret is a bar before character index caret, shown only while WindowState::CaretVisible
  // blinks on; a negative caret (or show_caret false) draws none.
  int32_t DrawText(const std::string& text, double x, double y);
  int32_t DrawTextWithCaret(const std::string& text, int32_t caret, bool show_caret, double x, double y);
  // A black box 2 pixels wider on each side behind the text; nothing for "".
  int32_t DrawTextOnBackground(const std::string& text, double x, double y);
  // The first occurrence of search (A-Z folded) in the given colour, the rest in the current one.
  int32_t DrawTextWithMatch(const std::string& text, const std::string& search, const ColorRGBA& colour, double x,
                            double y);
  // Characters between anchor and caret in the selection colour; the caret bar at caret.
  int32_t DrawTextWithSelection(const std::string& text, int32_t anchor, int32_t caret, const ColorRGBA& colour,
                                bool show_caret, double x, double y);
  // Wrapped lines one line height apart; only lines first..last are drawn (first 0: from the top;
  // last 0: to the end), the others leave their place empty. The caret indexes the joined lines;
  // at a line's end it shows at the start of the next line, except on the last line.
  int32_t DrawLines(const std::vector<std::string>& lines, int32_t caret, bool show_caret, int32_t first, int32_t last,
                    double x, double y);
  int32_t DrawLinesWithSelection(const std::vector<std::string>& lines, int32_t anchor, int32_t caret,
                                 bool show_caret, int32_t first, int32_t last, const ColorRGBA& colour, double x,
                                 double y);
  // The tooltip's lines (kept by the control tree), each on a black background; the widest width.
  int32_t DrawTooltipLines(const std::vector<std::string>& lines, double x, double y);

 private:
  int32_t NextTabStop(int32_t pen) const;
  int32_t Advance(int32_t pen, unsigned char c) const;  // the pen after c drawn at pen
  void DeleteLists();
  void BuildTextureAndLists(const class GlyphAtlas& atlas);
  int32_t DrawRun(const char* run, std::size_t length, int32_t caret, double x, double y);
  int32_t DrawPieces(const std::string& text, int32_t caret, double x, double y);
  int32_t DrawColouredRange(const std::string& text, std::size_t begin, std::size_t end, const ColorRGBA* colour,
                            int32_t caret, double x, double y);

  std::vector<int32_t> widths_;  // 256 entries once loaded; widths_[9] is the tab width
  int32_t tab_width_ = 50;
  int32_t minimum_tab_gap_ = 25;
  CountedSemaphore lock_{1};  // counted among the live semaphores; no operation takes it
  uint32_t list_base_ = 0;
  int32_t size_ = 0;
  int32_t line_height_ = 0;
  GLTexture texture_;
  std::string name_;
  GlyphQuads quads_;  // what the display lists draw, drawn a run at a time
};
