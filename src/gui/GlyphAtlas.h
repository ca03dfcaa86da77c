// gui/GlyphAtlas.h
// The glyphs of the character codes 0 to 255 of one font file, rendered by FreeType (hinted, 8-bit
// anti-aliased) at 192 dots per inch and packed into one square alpha image. This is the CPU half
// of font loading: Font turns the image into a texture and the cells into display lists, and takes
// its advance widths from here. Sizes are in rendered pixels (twice the drawn size).
// A plain value owned by the loading Font; any one thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GlyphCell {
  bool present = false;  // has an advance; codes 0-31, 127 and unloadable glyphs are not present
  int32_t advance = 0;   // pen advance: the larger of the glyph's advance and its ink's right end
  int32_t left = 0;      // ink's offset from the pen (negative: starts left of the pen)
  int32_t top = 0;       // baseline to the first ink row, upwards (negative: wholly below)
  int32_t width = 0;     // ink size; 0 x 0 for blanks
  int32_t height = 0;
  int32_t x = 0;         // ink's place in the image; (0, 0) when not placed
  int32_t y = 0;
};

// What the texture may be: the side grows in steps of 8 when sides need not be powers of two,
// else by doubling, and never beyond the largest side.
struct GlyphTextureLimits {
  bool any_side = true;
  int32_t max_side = 8192;
};

class GlyphAtlas {
 public:
  // Renders the font file at the size in points. False when FreeType cannot start or the file
  // cannot be opened as a face; the atlas is then empty. Glyphs that fail to load are left out.
  [[nodiscard]] bool Build(const std::string& font_file, int32_t size, const GlyphTextureLimits& limits);

  // The face's height in font units, shifted right by 7 (the same for every size of a face).
  int32_t LineHeight() const { return line_height_; }
  const GlyphCell& Cell(unsigned char code) const { return cells_[code]; }
  int32_t Side() const { return side_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }  // side x side coverage, top row first

 private:
  void Pack(const std::vector<std::vector<uint8_t>>& ink, const GlyphTextureLimits& limits);

  int32_t line_height_ = 0;
  std::array<GlyphCell, 256> cells_{};
  int32_t side_ = 0;
  std::vector<uint8_t> pixels_;
};
