// The texture viewer shows a texture by its number, as a 2D texture through its picture or as a
// rectangle texture drawn by the form, and never deletes the texture it shows.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "gui/DropDownBox.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/TextBox.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "volume/TextureViewerForm.h"

namespace {

class TextureViewerFormTest : public GLTestFixture {
 protected:
  TextureViewerFormTest() : gui_(nullptr, kWidth, kHeight) {}
  ScopedGuiState gui_;
  ScopedMonoFonts fonts_;
};

// A 4 x 4 texture of one colour made directly, as another part of the program would.
GLuint MakeTexture(GLenum target, const uint8_t rgba[4]) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(target, id);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(target, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(target, 0);
  return id;
}

}  // namespace

TEST_F(TextureViewerFormTest, ShowsAKnownTextureByItsNumber) {
  const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
  const GLuint flat = MakeTexture(GL_TEXTURE_2D, red);
  const GLuint rectangle = MakeTexture(GL_TEXTURE_RECTANGLE, green);
  {
    TextureViewerForm form(nullptr, "TextureViewerForm", 10, 10, 240, 200);
    form.Show();
    TexturePicture* picture = form.Picture();
    auto centre = [&] {
      return std::pair<int, int>(form.GetLeft() + picture->GetLeft() + picture->GetWidth() / 2,
                                 form.GetTop() + picture->GetTop() + picture->GetHeight() / 2);
    };

    form.TextureIdBox()->SetText(std::to_string(flat));
    RenderFrame([&] {
      form.Update();
      form.Render();
    });
    EXPECT_EQ(picture->TextureNumber(), flat);
    EXPECT_TRUE(PixelIs(centre().first, centre().second, {255, 0, 0, 255})) << "the 2D texture";

    form.TextureIdBox()->SetText("not a number");
    RenderFrame([&] {
      form.Update();
      form.Render();
    });
    EXPECT_EQ(picture->TextureNumber(), flat) << "the last number read stays";

    form.TextureIdBox()->SetText(std::to_string(rectangle));
    form.TextureTypeBox()->SelectValue(TextureViewerForm::kTextureRectangle);
    RenderFrame([&] {
      form.Update();
      form.Render();
    });
    EXPECT_TRUE(picture->IsHidden());
    EXPECT_TRUE(PixelIs(centre().first, centre().second, {0, 255, 0, 255}))
        << "the rectangle texture";

    form.TextureIdBox()->SetText("987654");
    RenderFrame([&] {
      form.Update();
      form.Render();
    });  // a number that names no texture draws nothing and leaves no GL error
  }
  EXPECT_TRUE(glIsTexture(flat)) << "the viewer never deletes what it showed";
  EXPECT_TRUE(glIsTexture(rectangle));
  glDeleteTextures(1, &flat);
  glDeleteTextures(1, &rectangle);
}
