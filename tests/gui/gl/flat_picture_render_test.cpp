// Pictures of one colour are filled instead of textured (the form body and edge): the fill must
// put exactly the pixels of the textured picture on the screen, at every GUI opacity and over any
// background.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "gui/FlatPicture.h"
#include "gui/GLTexture.h"
#include "gui/TexturedQuad.h"
#include "gui/ToolkitPictures.h"
#include "support/GLTestFixture.h"

namespace {

constexpr int kBodyPicture = 132;
constexpr int kEdgePicture = 133;
constexpr int kTitleCornerPicture = 117;

class FlatPictureRender : public GLTestFixture {
 protected:
  // Every red and green value across the window, blue down it: many backgrounds to blend over.
  static void DrawRamp() {
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor4ub(0, 255, 0, 255);
    glVertex2i(0, 0);
    glColor4ub(0, 0, 255, 255);
    glVertex2i(0, kHeight);
    glColor4ub(255, 0, 255, 255);
    glVertex2i(kWidth, kHeight);
    glColor4ub(255, 255, 0, 255);
    glVertex2i(kWidth, 0);
    glEnd();
    glEnable(GL_BLEND);
  }

  std::vector<ColorRGBA> Frame() const {
    std::vector<ColorRGBA> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
  }
};

TEST_F(FlatPictureRender, OnlyPicturesOfOneColourHaveOne) {
  ASSERT_TRUE(ToolkitPicture(kBodyPicture).OneColour());
  const ColorRGBA body = *ToolkitPicture(kBodyPicture).OneColour();
  EXPECT_EQ(body, (ColorRGBA{25, 31, 47, 230})) << "(28, 34, 52) at alpha 230, premultiplied";
  EXPECT_TRUE(ToolkitPicture(kEdgePicture).OneColour());
  EXPECT_FALSE(ToolkitPicture(kTitleCornerPicture).OneColour());
}

TEST_F(FlatPictureRender, FillPutsTheTexturedPicturesPixelsAtEveryOpacity) {
  for (const int id : {kBodyPicture, kEdgePicture}) {
    const GLTexture& picture = ToolkitPicture(id);
    ASSERT_TRUE(picture.OneColour());
    for (const int alpha : {255, 230, 128, 77, 1, 0}) {
      SCOPED_TRACE(testing::Message() << "picture " << id << ", GUI alpha " << alpha);
      RenderFrame([&] {
        DrawRamp();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, picture.Id());
        glColor4ub(255, 255, 255, static_cast<uint8_t>(alpha));
        DrawTexturedQuadInt(0, 1, 0, 1, 10, kWidth - 10, 10, kHeight - 10);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
      });
      const std::vector<ColorRGBA> textured = Frame();
      RenderFrame([&] {
        DrawRamp();
        FillFlatPicture(*picture.OneColour(), static_cast<uint8_t>(alpha), 10, 10, kWidth - 10, kHeight - 10);
      });
      const std::vector<ColorRGBA> filled = Frame();
      int differing = 0;
      for (std::size_t i = 0; i < textured.size(); ++i) {
        const ColorRGBA a = textured[i], b = filled[i];
        differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
