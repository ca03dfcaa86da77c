/*
 * Draws the histogram's rows from two display lists, each recompiled inside its own draw call when
 * the watched revision has changed and then called; the texture is bound outside the list.
 */
#include "volume/HistogramDrawing.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"
#include "gui/GLTexture.h"
#include "volume/Histogram.h"

HistogramDrawing::HistogramDrawing(const Histogram& histogram) : histogram_(histogram) {
  outline_.Watch(histogram_.RevisionField());
  bars_.Watch(histogram_.RevisionField());
}

void HistogramDrawing::DrawOutline() {
  const int32_t n = histogram_.BinCount();
  if (n <= 0) return;
  if (outline_.Changed()) {
    outline_.Compile([&] {
      // The last bin stops short of 1: with 4 bins, x runs 0, 0.25, 0.5, 0.75.
      const float step = 1.0f / static_cast<float>(n);
      for (const std::vector<float>& row : histogram_.Rows()) {
        glBegin(GL_LINE_STRIP);
        for (int32_t j = 0; j < n; ++j)
          glVertex2f(static_cast<float>(j) * step, row[static_cast<std::size_t>(j)]);
        glEnd();
      }
    });
  }
  outline_.Call();
}

void HistogramDrawing::DrawBars(const GLTexture& texture) {
  const int32_t n = histogram_.BinCount();
  if (n <= 0) return;
  GL::PushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
  GL::EnableTexture2D();
  // Bound on each call, so another texture takes effect without recompiling the bars.
  glBindTexture(texture.Depth() <= 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D, texture.Id());
  if (bars_.Changed()) {
    bars_.Compile([&] {
      const auto& rows = histogram_.Rows();
      const std::size_t last = rows.size() - 1;
      const float step = 1.0f / static_cast<float>(n);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // Four rows write red, green, blue, then all three; a single row is both first and last,
        // so it writes all three too.
        glColorMask(i == 0 || i == last, i == 1 || i == last, i == 2 || i == last, GL_TRUE);
        glBegin(GL_LINES);
        for (int32_t j = 0; j < n; ++j) {
          const float x = static_cast<float>(j) * step;
          glTexCoord2f(x, 0.5f);
          glVertex2f(x, 0.0f);
          glVertex2f(x, rows[i][static_cast<std::size_t>(j)]);
        }
        glEnd();
      }
      // Recorded as well, so a replay doesn't leave the last row's mask to chance.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    });
  }
  bars_.Call();
  GL::DisableTexture2D();
  GL::PopAttrib();
}
