// gui/GlyphAtlas.cpp
#include "gui/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "gui/RectPacker.h"

namespace {

constexpr FT_UInt kDotsPerInch = 192;

// Codes 0-31 and 127 are control characters; every other byte, Latin-1 included, is rendered.
bool IsControlCode(unsigned char code) { return code < 32 || code == 127; }

// Owns FreeType's library and face for the length of one build.
class FaceScope {
 public:
  ~FaceScope() {
    // The face belongs to the library, so it has to be released first. Open resets a handle to
    // null when its call fails, which keeps this from freeing something never made.
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  bool Open(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return false;
    }
    return true;
  }
  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

bool GlyphAtlas::Build(const std::string& font_file, int32_t size, const GlyphTextureLimits& limits) {
  *this = GlyphAtlas{};
  FaceScope scope;
  if (font_file.empty() || !scope.Open(font_file)) return false;
  FT_Face face = scope.face();

  line_height_ = face->height >> 7;
  // FreeType takes sizes in 64ths of a point. Size 12 becomes 768, which at 192 dots per inch is
  // 12 * 192 / 72 = 32 pixels per em; zero and negative sizes are raised to one point.
  const FT_F26Dot6 char_size = std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(size) * 64);
  FT_Set_Char_Size(face, char_size, char_size, kDotsPerInch, kDotsPerInch);

  // Coverage by character code. Each glyph is copied out because the face has a single glyph slot,
  // which the next load overwrites, and packing has to wait until all the sizes are known.
  std::vector<std::vector<uint8_t>> ink(256);
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    if (IsControlCode(c)) continue;
    // Unicode character map: codes 128-255 are U+0080-U+00FF; unmapped codes get the face's
    // missing-glyph shape (index 0).
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    // The advance is in 64ths of a pixel; the shift leaves whole pixels, so 1280 gives 20.
    const int32_t advance = std::max<int32_t>(0, static_cast<int32_t>(slot->advance.x >> 6));
    if (advance == 0) continue;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;

    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphCell& cell = cells_[c];
    cell.present = true;
    cell.left = slot->bitmap_left;
    cell.top = slot->bitmap_top;
    // Only 8-bit coverage is copied. A bitmap in another pixel mode is treated like a blank:
    // present, with its advance but no ink.
    const bool has_ink = bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (has_ink) {
      cell.width = static_cast<int32_t>(bitmap.width);
      cell.height = static_cast<int32_t>(bitmap.rows);
      ink[c].resize(static_cast<std::size_t>(cell.width) * cell.height);
      for (int32_t row = 0; row < cell.height; ++row) {
        // FreeType's rows are pitch bytes apart, which may be more than the width, while the copy
        // in ink is packed tightly.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(source, source + cell.width, ink[c].begin() + static_cast<std::ptrdiff_t>(row) * cell.width);
      }
    }
    // A glyph with an advance and no ink (the blank, the no-break space) keeps its advance.
    cell.advance = std::max(advance, cell.left + cell.width);
  }
  Pack(ink, limits);
  return true;
}

// Tries growing squares until the packer needs a single bin or the largest side is reached, then
// copies the coverage to the places found. Blanks are left out of the packing.
void GlyphAtlas::Pack(const std::vector<std::vector<uint8_t>>& ink, const GlyphTextureLimits& limits) {
  std::vector<int32_t> sizes;
  std::vector<int> codes;  // box index -> character code
  for (int code = 0; code < 256; ++code) {
    const GlyphCell& cell = cells_[code];
    if (cell.present && cell.width > 0 && cell.height > 0) {
      sizes.push_back(cell.width);
      sizes.push_back(cell.height);
      codes.push_back(code);
    }
  }

  RectPacker packer;
  std::vector<std::vector<PackedBox>> bins;
  int32_t side = 64;
  do {
    // The side grows before the first try: 72, 80, 88 with free sides, 128, 256, 512 with powers
    // of two, cut to the limit on the next line.
    side = limits.any_side ? side + 8 : side * 2;
    side = std::min(side, limits.max_side);
    packer.Pack(sizes, bins, side);
  } while (!(sizes.empty() || bins.size() == 1) && side < limits.max_side);

  side_ = side;
  pixels_.assign(static_cast<std::size_t>(side_) * side_, 0);
  if (bins.empty()) return;  // even the largest side takes none: no glyph is placed
  // Just the first bin becomes the image. When the largest side still needs several, glyphs in the
  // others keep the position (0, 0).
  for (const PackedBox& box : bins.front()) {
    GlyphCell& cell = cells_[codes[box.index]];
    cell.x = box.x;
    cell.y = box.y;
    // Row by row, since the image is wider than the glyph: with side 128, a box at (10, 20) starts
    // at byte 20 * 128 + 10 = 2570.
    const std::vector<uint8_t>& coverage = ink[codes[box.index]];
    for (int32_t row = 0; row < cell.height; ++row)
      std::copy_n(coverage.begin() + static_cast<std::ptrdiff_t>(row) * cell.width, cell.width,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(box.y + row) * side_ + box.x);
  }
}
