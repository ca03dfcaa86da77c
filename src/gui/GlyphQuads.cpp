#include "gui/GlyphQuads.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"

void GlyphQuads::Clear() { has_quad_.fill(false); }

void GlyphQuads::Set(unsigned char code, const GlyphQuad& quad) {
  quads_[code] = quad;
  has_quad_[code] = true;
}

const GlyphQuad* GlyphQuads::Find(unsigned char code) const { return has_quad_[code] ? &quads_[code] : nullptr; }

int32_t GlyphQuads::DrawRun(const char* run, std::size_t length, const std::vector<int32_t>& widths) {
  vertices_.clear();
  int32_t pen = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(run[i]);
    if (has_quad_[c]) {
      const GlyphQuad& q = quads_[c];
      const float x0 = static_cast<float>(pen) + q.x0, x1 = static_cast<float>(pen) + q.x1;
      // The corners in the order the lists draw them: top left, bottom left, bottom right, top right.
      vertices_.insert(vertices_.end(), {q.s0, q.t0, x0, q.y0, q.s0, q.t1, x0, q.y1,  //
                                         q.s1, q.t1, x1, q.y1, q.s1, q.t0, x1, q.y0});
    }
    pen += widths[c];
  }
  if (vertices_.empty()) return pen;
  constexpr GLsizei kStride = 4 * sizeof(float);
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);  // also keeps the caller's array buffer binding
  if (glBindBuffer != nullptr) glBindBuffer(GL_ARRAY_BUFFER, 0);  // the arrays are in client memory
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, kStride, vertices_.data());
  glVertexPointer(2, GL_FLOAT, kStride, vertices_.data() + 2);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices_.size() / 4));
  GL::PopClientAttrib();
  return pen;
}
