// gui/GlyphQuads.h
// The textured quads of one font's 256 glyphs, each placed relative to the pen on the baseline, and
// the drawing of a run of glyphs as a single vertex-array draw. The font compiles its per-character
// display lists from these same quads; drawing a whole run at once spares the per-glyph list call,
// which costs far more than its four vertices on a software renderer.
// Owned by value by its Font; GUI (OpenGL) thread only for drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Offsets from the pen in drawn pixels (y down) and the glyph's corners in the texture.
struct GlyphQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

class GlyphQuads {
 public:
  void Clear();  // no glyph has a quad
  void Set(unsigned char code, const GlyphQuad& quad);
  const GlyphQuad* Find(unsigned char code) const;  // null for a glyph without pixels

  // Draws the run's glyphs with the pen starting at the origin of the current model-view matrix
  // and moving widths[c] after each character, in the current colour and with the bound texture:
  // exactly what calling the characters' display lists one after another draws. Returns the
  // pen's advance. widths holds 256 entries.
  int32_t DrawRun(const char* run, std::size_t length, const std::vector<int32_t>& widths);

 private:
  std::array<GlyphQuad, 256> quads_{};
  std::array<bool, 256> has_quad_{};
  std::vector<float> vertices_;  // reused between runs: s, t, x, y per corner
};
