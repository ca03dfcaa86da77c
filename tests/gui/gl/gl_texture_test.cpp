// Textures on a real context: names kept or renewed by uploads, pictures drawn upright, errors.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "../log_tail.h"
#include "gui/GLTexture.h"
#include "support/GLTestFixture.h"
#include "support/TempFolder.h"

namespace gl_texture_test {

namespace {

// Checks a texture object through what a caller can see: the name and sizes it reports, whether GL
// still knows a name, the log text, and pixels read back from a frame. Most tests put one object
// through a chain of uploads or loads, so each expectation depends on the state the previous step
// left. The drawing test renders first and reads pixels only afterwards.
constexpr ColorRGBA kRed{255, 0, 0, 255};
constexpr ColorRGBA kBlue{0, 0, 255, 255};

class GLTextureTest : public GLTestFixture {};

TEST_F(GLTextureTest, SameSizeUploadKeepsTheNameAnotherSizeMakesANewOne) {
  GLTexture texture;
  const std::vector<uint8_t> pixels(64 * 32 * 4, 200);
  ASSERT_TRUE(texture.Upload(pixels.data(), 64, 32, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  const uint32_t first = texture.Id();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(texture.ImageWidth(), 64);
  EXPECT_EQ(texture.TextureHeight(), 32);

  ASSERT_TRUE(texture.Upload(pixels.data(), 64, 32, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  EXPECT_EQ(texture.Id(), first);

  // The 8192-byte buffer is reused, since 30 x 20 RGBA needs only 2400 bytes. The size differs
  // from 64 x 32, so a new name is due and the old one must be gone.
  ASSERT_TRUE(texture.Upload(pixels.data(), 30, 20, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  EXPECT_NE(texture.Id(), first);
  EXPECT_EQ(texture.ImageWidth(), 30);
  EXPECT_EQ(texture.ImageHeight(), 20);
  EXPECT_FALSE(glIsTexture(first)) << "the old texture is deleted";

  const uint32_t second = texture.Id();
  texture.Release();
  EXPECT_EQ(texture.Id(), 0u);
  EXPECT_FALSE(glIsTexture(second));
  texture.Release();  // twice: still empty, nothing deleted
  EXPECT_EQ(texture.ImageWidth(), 0);
}

TEST_F(GLTextureTest, RefusedUploadsSayWhyAndLeaveTheRecordAlone) {
  GLTexture texture;
  const std::vector<uint8_t> pixels(16, 1);
  ASSERT_TRUE(texture.Upload(pixels.data(), 2, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  const uint32_t id = texture.Id();
  LogTail log;

  // This has to run before the other refusals: the log is expected to be empty here, and the null
  // upload below writes to it.
  EXPECT_FALSE(texture.Upload(pixels.data(), 0, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  EXPECT_EQ(log.Text(), "") << "a zero size is refused silently";

  EXPECT_FALSE(texture.Upload(nullptr, 2, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  EXPECT_TRUE(log.Contains("Missing Texture Argument"));

  const int32_t max = MaxTextureSize();
  ASSERT_GT(max, 0);
  // The buffer holds only 16 bytes, so the size must be refused before any pixel is read. With a
  // limit of 16384 the message would end in "(16384): 16385, 10".
  EXPECT_FALSE(texture.Upload(pixels.data(), max + 1, 10, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  EXPECT_TRUE(log.Contains("Maximum Texture Dimension Exceeded (" + std::to_string(max) + "): " +
                           std::to_string(max + 1) + ", 10"));
  EXPECT_EQ(texture.Id(), id);
  EXPECT_EQ(texture.ImageWidth(), 2);
}

TEST(NextPowerOfTwo, SmallestPowerAtLeastN) {
  // Zero and negative input give 1, an exact power stays as it is (64), and one past it doubles
  // (65 gives 128).
  const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {5, 8}, {64, 64}, {65, 128}};
  for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

// A 1 x 2 PNG, opaque red above opaque blue.
std::string RedOverBluePng() {
  const unsigned char bytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x99, 0x81, 0xb6, 0x27, 0x00,
      0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0xff,
      0xff, 0x03, 0x00, 0x11, 0xf8, 0x03, 0xfd, 0x08, 0xed, 0xb1, 0x56, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
      0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // The length is passed explicitly because the data contains zero bytes; built from the pointer
  // alone, the string would end at the first one.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(GLTextureTest, PicturesAndFlippedRawUploadsDrawUpright) {
  TempFolder folder;
  folder.WriteFile("two.png", RedOverBluePng());
  GLTexture picture;
  ASSERT_TRUE(picture.LoadFile(folder / "two.png"));
  GLTexture raw;
  const uint8_t rows[] = {255, 0, 0, 255, 0, 0, 255, 255};  // first row (red) is the top
  ASSERT_TRUE(raw.Upload(rows, 1, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE));
  // Only the raw upload needs the flip; the picture loaded from a file is expected upright without
  // it.
  raw.SetFlip(true);

  RenderFrame([&] {
    picture.Draw(10, 10, 20, 40, 255);
    raw.Draw(50, 10, 20, 40, 255);
  });
  // The pictures cover x 10..30 and 50..70, y 10..50. Rows 12 and 47 lie near the ends, well away
  // from the colour change at y 30, where filtering could mix red and blue.
  for (int x : {20, 60}) {
    EXPECT_TRUE(PixelIs(x, 12, kRed)) << x;
    EXPECT_TRUE(PixelIs(x, 47, kBlue)) << x;
  }
}

TEST_F(GLTextureTest, ProgramPicturesAndVolumes) {
  GLTexture arrow;
  ASSERT_TRUE(arrow.LoadResource(124));
  EXPECT_NE(arrow.Id(), 0u);
  EXPECT_EQ(arrow.ImageWidth(), 16);
  EXPECT_EQ(arrow.TextureHeight(), 16);
  const uint32_t id = arrow.Id();
  // The width goes from 16 to 32 and the name still stays, unlike an Upload of another size.
  ASSERT_TRUE(arrow.LoadResource(179));
  EXPECT_EQ(arrow.Id(), id) << "loading again reuses the name";
  EXPECT_EQ(arrow.ImageWidth(), 32);
  EXPECT_FALSE(arrow.LoadResource(4242));
  EXPECT_EQ(arrow.Id(), id);

  GLTexture volume;
  // One byte per voxel, 24 in all; rows of 4 bytes fit GL's default unpack alignment without
  // padding.
  const std::vector<uint8_t> voxels(4 * 3 * 2, 7);
  ASSERT_TRUE(volume.UploadVolumeImage(voxels.data(), 4, 3, 2, GL_UNSIGNED_BYTE, GL_LUMINANCE, GL_LUMINANCE8));
  EXPECT_EQ(volume.Depth(), 2);
  EXPECT_EQ(volume.ImageWidth(), 4);
  EXPECT_EQ(volume.ImageHeight(), 3);
}

}  // namespace

}  // namespace gl_texture_test
