// gui/Font.cpp
// Sections: loading (glyphs from FontLookup and GlyphAtlas, then texture and display lists),
// measuring (tab stops, fitting, wrapping, hit testing), drawing (runs, carets, colour ranges, lines).
#include "gui/Font.h"

#include <GL/glew.h>

#include <algorithm>
#include <optional>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/FontLookup.h"
#include "gui/GLNesting.h"
#include "gui/GlyphAtlas.h"
#include "gui/ToolkitContext.h"
#include "platform/CurrentGLContext.h"

namespace {

constexpr int kCodes = 256;

// The C locale's white space: blank, tab, line feed, vertical tab, form feed, carriage return.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

unsigned char At(const std::string& text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

// Folds A-Z only, so Latin-1 letters match themselves exactly.
std::string FoldAsciiCase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace

// ---- Loading ----

Font::Font() { Log("Make Font"); }

Font::~Font() {
  DeleteLists();
  texture_.Release();
  lock_.Close();
}

void Font::DeleteLists() {
  if (list_base_ != 0 && platform::IsGLContextCurrent()) glDeleteLists(list_base_, kCodes);
  list_base_ = 0;
}

bool Font::Load(int32_t size, const std::string& list, int32_t tab_multiplier, int32_t gap_multiplier) {
  const bool with_gl = platform::IsGLContextCurrent();
  DeleteLists();
  Log("Fonts: " + list + ", " + IntToString(size));
  if (with_gl) GL::PushAttrib(GL_TEXTURE_BIT);
  Log("Attempting to Load From Resources");  // marks the search; no font comes from the resources

  std::optional<FoundFont> found;
  for (const std::string& family : Split(list, '^')) {
    found = FindSystemFontFile(family);
    if (found) {
      Log("Using Font: " + found->entry);
      break;
    }
  }

  GlyphTextureLimits limits;
  if (with_gl) {
    limits.any_side = GLEW_ARB_texture_non_power_of_two != 0;
    limits.max_side = MaxTextureSize();
  }
  GlyphAtlas atlas;
  const bool loaded = found && atlas.Build(found->path, size, limits);
  if (loaded) {
    line_height_ = atlas.LineHeight();
    size_ = size;
    widths_.assign(kCodes, 0);
    for (int c = 0; c < kCodes; ++c) {
      const GlyphCell& cell = atlas.Cell(static_cast<unsigned char>(c));
      if (cell.present) widths_[c] = cell.advance / 2;
    }
    if (with_gl) BuildTextureAndLists(atlas);
    name_ = list;
  } else {
    name_ = "ERROR";
  }
  if (with_gl) GL::PopAttrib();

  if (widths_.size() == kCodes) {
    widths_['\t'] = widths_[' '] * tab_multiplier;
    tab_width_ = widths_['\t'];
    minimum_tab_gap_ = widths_[' '] * gap_multiplier;
  }
  return loaded;
}

void Font::BuildTextureAndLists(const GlyphAtlas& atlas) {
  const int32_t side = atlas.Side();
  // Without its texture the glyphs would draw nothing: no lists, so the font is not usable.
  if (!texture_.Upload(atlas.Pixels().data(), side, side, GL_UNSIGNED_BYTE, GL_ALPHA, GL_ALPHA, GL_CLAMP_TO_EDGE)) {
    LOG_FAILURE("Font::Load", "glyph texture of " + IntToString(side) + " x " + IntToString(side) + " not made");
    return;
  }

  quads_.Clear();
  const double unit = 1.0 / side;
  for (int c = 0; c < kCodes; ++c) {
    const GlyphCell& cell = atlas.Cell(static_cast<unsigned char>(c));
    if (!cell.present || cell.width <= 0 || cell.height <= 0) continue;
    // Rendered at twice the drawn size: every offset is halved, kept fractional so the glyph is
    // drawn at exactly half size.
    GlyphQuad quad;
    quad.s0 = static_cast<float>(cell.x * unit);
    quad.t0 = static_cast<float>(cell.y * unit);
    quad.s1 = static_cast<float>(cell.x * unit + cell.width * unit);
    quad.t1 = static_cast<float>(cell.y * unit + cell.height * unit);
    quad.x0 = static_cast<float>(cell.left / 2.0);
    quad.x1 = static_cast<float>((cell.left + cell.width) / 2.0);
    quad.y0 = static_cast<float>(-cell.top / 2.0);
    quad.y1 = static_cast<float>((cell.height - cell.top) / 2.0);
    quads_.Set(static_cast<unsigned char>(c), quad);
  }

  list_base_ = glGenLists(kCodes);
  if (list_base_ == 0) return;
  for (int c = 0; c < kCodes; ++c) {
    if (!atlas.Cell(static_cast<unsigned char>(c)).present || c == '\t') continue;
    glNewList(list_base_ + c, GL_COMPILE);
    if (const GlyphQuad* quad = quads_.Find(static_cast<unsigned char>(c))) {
      glBegin(GL_QUADS);
      glTexCoord2f(quad->s0, quad->t0);
      glVertex2f(quad->x0, quad->y0);
      glTexCoord2f(quad->s0, quad->t1);
      glVertex2f(quad->x0, quad->y1);
      glTexCoord2f(quad->s1, quad->t1);
      glVertex2f(quad->x1, quad->y1);
      glTexCoord2f(quad->s1, quad->t0);
      glVertex2f(quad->x1, quad->y0);
      glEnd();
    }
    glTranslated(widths_[c], 0, 0);
    glEndList();
  }
}

// ---- Measuring ----

int32_t Font::NextTabStop(int32_t pen) const {
  // A font whose blank has no width has no tab stops; its tabs advance by the minimum gap.
  if (tab_width_ <= 0) return pen + std::max(minimum_tab_gap_, 0);
  const int32_t next = (pen / tab_width_ + 1) * tab_width_;
  return next - pen < minimum_tab_gap_ ? next + tab_width_ : next;
}

int32_t Font::Advance(int32_t pen, unsigned char c) const { return c == '\t' ? NextTabStop(pen) : pen + CharWidth(c); }

int32_t Font::TextWidth(const std::string& text) const {
  int32_t pen = 0;
  for (const char c : text) pen = Advance(pen, static_cast<unsigned char>(c));
  return pen;
}

int32_t Font::PrefixWidth(const std::string& text, int32_t n) const {
  const int32_t end = std::min(std::max(n, 0), Length(text));
  int32_t sum = 0;
  for (int32_t i = 0; i < end; ++i) sum += text[i] == '\t' ? tab_width_ : CharWidth(At(text, i));
  return sum;
}

int32_t Font::MaxLineWidth(const std::vector<std::string>& lines) const {
  int32_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TextWidth(line));
  return widest;
}

std::size_t Font::FittingLength(const std::string& text, int32_t room) const {
  if (room < 0) return 0;
  // Widths never shrink as characters are added: the first that overflows ends the scan.
  int32_t pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    pen = Advance(pen, At(text, i));
    if (pen > room) return i;
  }
  return text.size();
}

std::string Font::ShownPart(const std::string& text, int32_t room) const {
  return text.substr(0, FittingLength(text, room) + 1);
}

std::string Font::FitText(const std::string& text, int32_t width) const {
  if (FittingLength(text, width - 1) == text.size()) return text;  // narrower than width
  const int32_t room = width - (TextWidth("...") + 1);
  int32_t sum = 0;  // characters 0 .. i-1, without tab stops
  for (int32_t i = 0; i < Length(text); ++i) {
    if (sum >= room) return i > 1 ? text.substr(0, i - 1) + "..." : text;
    sum += text[i] == '\t' ? tab_width_ : CharWidth(At(text, i));
  }
  return text;
}

std::vector<std::string> Font::WrapText(const std::string& text, int32_t width, std::size_t max_lines) const {
  std::vector<std::string> lines;
  if (width <= 0) {
    lines = Split(text, '\n');
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i] += '\n';
    if (lines.size() > max_lines) lines.resize(max_lines);
    return lines;
  }
  // The rest starts at `start`; i and b count from there. w: pen over the rest; b: the last blank
  // that still fit (0: none). After a cut, scanning goes on at index 1 of the rest, so every
  // continued line takes its first character unmeasured.
  std::size_t start = 0;
  int32_t w = 0;
  std::size_t b = 0;
  for (std::size_t i = 0; start + i < text.size() && lines.size() < max_lines;) {
    const unsigned char c = At(text, start + i);
    w = Advance(w, c);
    if (IsBlank(c) && w <= width) b = i;
    const bool line_break = c == '\n' && text.size() - start >= 2;
    if (line_break || w >= width) {
      if (b == 0) b = i;
      const std::size_t cut = IsBlank(At(text, start + b)) ? b + 1 : b;
      lines.push_back(text.substr(start, cut));
      start += cut;
      w = 0;
      b = 0;
      i = 1;
      continue;
    }
    ++i;
  }
  if (start < text.size() && lines.size() < max_lines) lines.push_back(text.substr(start));
  return lines;
}

int32_t Font::IndexAtX(const std::string& line, double x) const {
  if (line.empty() || x < 0) return 0;
  int32_t s = 0;
  for (int32_t i = 0; i < Length(line); ++i) {
    const int32_t w = line[i] == '\t' ? tab_width_ : CharWidth(At(line, i));
    if (x < s + w / 2) return i;
    s += w;
    if (x < s) return i + 1;
  }
  // Never behind a closing line break, an empty line's included: that would be the next line.
  return line.back() == '\n' ? Length(line) - 1 : Length(line);
}

int32_t Font::IndexAtPoint(const std::vector<std::string>& lines, double x, double y) const {
  if (lines.empty()) return 0;
  const int32_t count = static_cast<int32_t>(lines.size());
  const int32_t row = line_height_ > 0 ? static_cast<int32_t>(y) / line_height_ : 0;
  const int32_t line = std::min(std::max(row, 0), count - 1);
  int32_t before = 0;
  for (int32_t i = 0; i < line; ++i) before += Length(lines[i]);
  return before + IndexAtX(lines[line], x);
}

// ---- Drawing ----

int32_t Font::DrawRun(const char* run, std::size_t length, int32_t caret, double x, double y) {
  const int32_t baseline = line_height_ - size_ / 2;
  int32_t width = 0;
  if (length > 0) {
    GL::PushMatrix();
    glTranslated(x, y + baseline, 0);
    width = quads_.DrawRun(run, length, widths_);
    GL::PopMatrix();
  }
  if (caret >= 0 && Toolkit().Window.CaretVisible) {
    const double d = x + PrefixWidth(std::string(run, length), std::min(caret, static_cast<int32_t>(length)));
    GL::PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.25f);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_LINES);
    glVertex2d(d, y - 2);
    glVertex2d(d, y + baseline + 2);
    glEnd();
    GL::PopAttrib();
  }
  return width;
}

int32_t Font::DrawPieces(const std::string& text, int32_t caret, double x, double y) {
  GL::EnableTexture2D();
  glBindTexture(GL_TEXTURE_2D, texture_.Id());
  int32_t pen = 0;
  std::size_t start = 0;
  for (std::size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', start)) {
    const int32_t length = static_cast<int32_t>(tab - start);
    const int32_t width = DrawRun(text.data() + start, length, caret <= length ? caret : -1, x + pen, y);
    caret -= length + 1;
    pen = NextTabStop(pen + width);
    start = tab + 1;
  }
  pen += DrawRun(text.data() + start, text.size() - start, caret, x + pen, y);
  GL::DisableTexture2D();
  return pen;
}

int32_t Font::DrawText(const std::string& text, double x, double y) { return DrawPieces(text, -1, x, y); }

int32_t Font::DrawTextWithCaret(const std::string& text, int32_t caret, bool show_caret, double x, double y) {
  return DrawPieces(text, show_caret ? caret : -1, x, y);
}

int32_t Font::DrawTextOnBackground(const std::string& text, double x, double y) {
  if (text.empty()) return 0;
  const int32_t width = TextWidth(text);
  GL::PushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
  glDisable(GL_TEXTURE_2D);
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_QUADS);
  glVertex2d(x - 2, y);
  glVertex2d(x - 2, y + line_height_);
  glVertex2d(x + width + 2, y + line_height_);
  glVertex2d(x + width + 2, y);
  glEnd();
  GL::PopAttrib();
  return DrawText(text, x, y);
}

int32_t Font::DrawColouredRange(const std::string& text, std::size_t begin, std::size_t end,
                                const ColorRGBA* colour, int32_t caret, double x, double y) {
  const std::string part = text.substr(begin, end - begin);
  if (colour == nullptr) return DrawPieces(part, caret, x, y);
  GL::PushAttrib(GL_CURRENT_BIT);
  glColor4ub(colour->r, colour->g, colour->b, Toolkit().Window.GuiAlpha);
  const int32_t width = DrawPieces(part, caret, x, y);
  GL::PopAttrib();
  return width;
}

namespace {
// Which of the three parts [0, lo), [lo, hi), [hi, end) shows the caret, and where in it.
int32_t CaretInPart(int32_t caret, int32_t part_begin, int32_t part_end, bool last_part) {
  if (caret < part_begin) return -1;
  if (caret < part_end || (caret == part_end && last_part)) return caret - part_begin;
  return -1;
}
}  // namespace

int32_t Font::DrawTextWithMatch(const std::string& text, const std::string& search, const ColorRGBA& colour, double x,
                                double y) {
  const std::size_t at = FoldAsciiCase(text).find(FoldAsciiCase(search));
  if (at == std::string::npos) return DrawText(text, x, y);
  const std::size_t end = at + search.size();
  int32_t pen = DrawColouredRange(text, 0, at, nullptr, -1, x, y);
  pen += DrawColouredRange(text, at, end, &colour, -1, x + pen, y);
  pen += DrawColouredRange(text, end, text.size(), nullptr, -1, x + pen, y);
  return pen;
}

int32_t Font::DrawTextWithSelection(const std::string& text, int32_t anchor, int32_t caret, const ColorRGBA& colour,
                                    bool show_caret, double x, double y) {
  const int32_t lo = std::min(anchor, caret), hi = std::max(anchor, caret);
  if (Length(text) < lo || Length(text) < hi) return DrawTextWithCaret(text, lo, show_caret, x, y);
  const int32_t a = std::max(lo, 0), b = std::max(hi, 0);
  const int32_t shown = show_caret ? caret : -1;
  // The caret stands at the start of the part that begins at it: the selection when the caret is
  // its lower end, the rest when it is the upper end.
  int32_t pen = DrawColouredRange(text, 0, a, nullptr, -1, x, y);
  pen += DrawColouredRange(text, a, b, &colour, shown >= 0 && caret < anchor ? 0 : -1, x + pen, y);
  pen += DrawColouredRange(text, b, text.size(), nullptr, shown >= 0 && caret >= anchor ? 0 : -1, x + pen, y);
  return pen;
}

int32_t Font::DrawLines(const std::vector<std::string>& lines, int32_t caret, bool show_caret, int32_t first,
                        int32_t last, double x, double y) {
  return DrawLinesWithSelection(lines, caret, caret, show_caret, first, last, ColorRGBA{}, x, y);
}

int32_t Font::DrawLinesWithSelection(const std::vector<std::string>& lines, int32_t anchor, int32_t caret,
                                     bool show_caret, int32_t first, int32_t last, const ColorRGBA& colour, double x,
                                     double y) {
  if (lines.empty()) return 0;
  const int32_t count = static_cast<int32_t>(lines.size());
  int32_t lo = std::min(anchor, caret), hi = std::max(anchor, caret);
  if (!show_caret) caret = -1;
  if (first != 0) first = std::min(std::max(first, 0), count - 1);
  last = last == 0 ? count : std::min(std::max(last, 0), count);

  int32_t widest = 0;
  GL::PushMatrix();
  for (int32_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    const int32_t n = Length(line);
    if (first <= i && i <= last) {
      const int32_t line_caret = caret >= 0 && (caret < n || i == count - 1) ? caret : -1;
      const int32_t a = std::min(std::max(lo, 0), n), b = std::min(std::max(hi, 0), n);
      int32_t width = 0;
      if (a < b) {
        width = DrawColouredRange(line, 0, a, nullptr, CaretInPart(line_caret, 0, a, false), x, y);
        width += DrawColouredRange(line, a, b, &colour, CaretInPart(line_caret, a, b, false), x + width, y);
        width += DrawColouredRange(line, b, n, nullptr, CaretInPart(line_caret, b, n, true), x + width, y);
      } else {
        width = DrawTextWithCaret(line, line_caret, true, x, y);
      }
      widest = std::max(widest, width);
    }
    caret -= n;
    lo -= n;
    hi -= n;
    glTranslated(0, line_height_, 0);
  }
  GL::PopMatrix();
  return widest;
}

int32_t Font::DrawTooltipLines(const std::vector<std::string>& lines, double x, double y) {
  int32_t widest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    widest = std::max(widest, DrawTextOnBackground(lines[i], x, y + static_cast<double>(i) * line_height_));
  return widest;
}
