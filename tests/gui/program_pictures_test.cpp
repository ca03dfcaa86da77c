#include <gtest/gtest.h>

#include "gui/GLTexture.h"
#include "gui/RgbaImage.h"

namespace {

TEST(ProgramPictures, EveryToolkitPictureDecodesToItsSize) {
  struct Picture {
    int id, width, height;
  };
  const Picture pictures[] = {
      {110, 36, 20}, {111, 36, 20},                                            // form close box
      {114, 35, 20}, {115, 35, 20},                                            // docked form's minimise box
      {116, 4, 32},  {117, 32, 32},  {132, 4, 4},   {133, 4, 4},  {134, 32, 32},  // form frame
      {119, 16, 16}, {120, 18, 16},  {121, 16, 18}, {122, 4, 16}, {123, 16, 4},   // slider
      {124, 16, 16}, {125, 16, 16},  {127, 16, 16},                                // arrows
      {129, 32, 32}, {131, 32, 32},  {148, 32, 32},                                // check box
      {177, 24, 24}, {178, 24, 24},  {179, 32, 32},                                // message box
      {165, 24, 24}, {166, 24, 24},  {194, 24, 24}, {195, 24, 24},                // tool switches
      {172, 24, 24}, {281, 24, 24},                                               // list add, remove
      {171, 24, 24}, {173, 24, 24},  {174, 24, 24}, {175, 24, 24},                // erase, save, open, new
      {157, 24, 24}, {158, 24, 24},  {200, 64, 64}, {201, 64, 64},                // case start form: back,
      {202, 64, 64}, {203, 64, 64},  {210, 48, 48}, {211, 48, 48},                // next, sexes, body areas
      {212, 48, 48}, {213, 48, 48},  {214, 48, 48}, {215, 48, 48},
      {216, 48, 48}, {217, 48, 48},  {218, 48, 48}, {219, 48, 48},
  };
  for (const Picture& p : pictures) {
    const RgbaImage image = RgbaImage::DecodeResource(p.id, true);
    EXPECT_EQ(image.width, p.width) << "picture " << p.id;
    EXPECT_EQ(image.height, p.height) << "picture " << p.id;
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(p.width * p.height * 4)) << "picture " << p.id;
  }
}

TEST(ProgramPictures, MissingOrUndecodableGivesAnEmptyImage) {
  EXPECT_TRUE(RgbaImage::DecodeResource(999, true).Empty());
  EXPECT_TRUE(RgbaImage::DecodeResource(135, true).Empty());  // the agreement is TEXT, not a picture
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_TRUE(RgbaImage::Decode(junk, sizeof junk, false).Empty());
  EXPECT_TRUE(RgbaImage::DecodeFile("/nonexistent/picture.png", false).Empty());
}

// A 1 x 2 PNG: top pixel red at half alpha, bottom pixel opaque blue (written with zlib).
const unsigned char kTwoPixels[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x99, 0x81, 0xb6, 0x27, 0x00,
    0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xd0, 0xc0, 0xc0, 0xc0,
    0xf0, 0xff, 0x3f, 0x00, 0x0e, 0xfe, 0x03, 0x7e, 0xa9, 0x4c, 0x14, 0x9b, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(RgbaImage, PremultipliesAndFlipsRowsOnRequest) {
  const RgbaImage upright = RgbaImage::Decode(kTwoPixels, sizeof kTwoPixels, false);
  ASSERT_EQ(upright.width, 1);
  ASSERT_EQ(upright.height, 2);
  EXPECT_EQ(upright.pixels, (std::vector<uint8_t>{128, 0, 0, 128, 0, 0, 255, 255}));
  const RgbaImage flipped = RgbaImage::Decode(kTwoPixels, sizeof kTwoPixels, true);
  EXPECT_EQ(flipped.pixels, (std::vector<uint8_t>{0, 0, 255, 255, 128, 0, 0, 128}));
}

}  // namespace

namespace {

// Program-wide pictures may be made before the window exists: without a context a texture record
// touches no OpenGL state, yet knows its picture's size.
TEST(GLTextureWithoutContext, KnowsPictureSizesAndMakesNoTexture) {
  GLTexture picture;
  EXPECT_FALSE(picture.LoadResource(120));
  EXPECT_EQ(picture.Id(), 0u);
  EXPECT_EQ(picture.ImageWidth(), 18);
  EXPECT_EQ(picture.ImageHeight(), 16);
  const uint8_t pixels[4] = {1, 2, 3, 4};
  EXPECT_FALSE(picture.Upload(pixels, 1, 1, 0x1401 /* GL_UNSIGNED_BYTE */, 0x1908 /* GL_RGBA */, 0x1908, 0x812F));
  EXPECT_EQ(MaxTextureSize(), 0);
  picture.Release();
  EXPECT_EQ(picture.ImageWidth(), 0);
}

}  // namespace
