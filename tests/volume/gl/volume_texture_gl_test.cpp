// A scan volume on the graphics card: its 3D texture read back, the refusals, the transfer
// texture, and the three slice cuts read back from a framebuffer at known pixels.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"
#include "gui/log_tail.h"
#include "phantoms/Phantoms.h"
#include "support/VolumeGraphicsFixture.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ShaderManager.h"

namespace {

class VolumeTextureGLTest : public VolumeGraphicsFixture {};

std::shared_ptr<BasicVolumeTexture> VolumeOf(const phantoms::PhantomVolume& phantom,
                                             double spacing) {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {phantom.width, phantom.height, phantom.depth};
  volume->spacing = {spacing, spacing, spacing};
  volume->voxels = phantom.voxels;
  volume->range = 4096;
  return volume;
}

std::vector<float> ReadTexture(GLenum target, uint32_t id, GLenum format, std::size_t count) {
  std::vector<float> values(count);
  GL::PushAttrib(GL_TEXTURE_BIT);
  glBindTexture(target, id);
  glGetTexImage(target, 0, format, GL_FLOAT, values.data());
  GL::PopAttrib();
  return values;
}

}  // namespace

TEST_F(VolumeTextureGLTest, A64CubeReadsBackItsVoxels) {
  const phantoms::PhantomVolume noise = phantoms::Noise(64, 64, 64);
  auto volume = VolumeOf(noise, 1.0);
  ASSERT_TRUE(volume->Upload());
  EXPECT_TRUE(volume->voxels.empty()) << "released after the upload";
  const GLTexture& texture = volume->VolumeTextureRecord();
  ASSERT_EQ(texture.Depth(), 64);
  const std::vector<float> back =
      ReadTexture(GL_TEXTURE_3D, texture.Id(), GL_RED, noise.voxels.size());
  std::size_t worst = 0;
  for (std::size_t i = 0; i < back.size(); ++i)
    if (std::fabs(back[i] - noise.voxels[i]) > std::fabs(back[worst] - noise.voxels[worst]))
      worst = i;
  EXPECT_NEAR(back[worst], noise.voxels[worst], 1.0 / 65535 + 1e-6)
      << "16-bit luminance, voxel " << worst;
  EXPECT_TRUE(volume->Upload()) << "a second upload answers at once";
}

TEST_F(VolumeTextureGLTest, AZeroDimensionAndAnOverLarge3DTextureAreRefused) {
  auto flat = VolumeOf(phantoms::Constant(4, 4, 1, 0.5f), 1.0);
  flat->dimensions.z = 0;
  EXPECT_FALSE(flat->Upload());
  EXPECT_FALSE(flat->voxels.empty()) << "a zero dimension keeps the voxels";

  LogTail log;
  GLint limit_3d = 0;
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit_3d);
  ASSERT_GT(limit_3d, 0);
  auto long_one = std::make_shared<BasicVolumeTexture>();
  long_one->dimensions = {limit_3d + 1, 1, 1};
  long_one->spacing = {1, 1, 1};
  EXPECT_FALSE(long_one->Upload());
  EXPECT_EQ(long_one->VolumeTextureRecord().Id(), 0u) << "nothing half made";
  EXPECT_TRUE(
      log.Contains("Maximum 3D Texture Dimension Exceeded (" + std::to_string(limit_3d) + ")"))
      << log.Text();
  EXPECT_TRUE(log.Contains("Scan Too Large")) << "the user is told as well";
}

TEST_F(VolumeTextureGLTest, TheTransferTextureHoldsTheTable) {
  auto volume = VolumeOf(phantoms::Ramp(4, 4, 4), 1.0);
  volume->SetWindowMinimum(0.25f);
  volume->SetWindowMaximum(0.75f);
  volume->SetTableSize(256);
  const GLTexture& texture = volume->BuildTransferTable();
  const std::vector<TransferEntry>& table = volume->TransferTable();
  ASSERT_EQ(table.size(), 256u);
  ASSERT_NE(texture.Id(), 0u);
  ASSERT_EQ(texture.TextureWidth(), 256);
  const std::vector<float> back =
      ReadTexture(GL_TEXTURE_2D, texture.Id(), GL_RGBA, table.size() * 4);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const float expected[4] = {table[i].r, table[i].g, table[i].b, table[i].a};
    for (int c = 0; c < 4; ++c)
      ASSERT_NEAR(back[i * 4 + c], expected[c], 1.0 / 65535 + 1e-6)
          << "entry " << i << " channel " << c;
  }
}

// An 8 x 8 x 8 volume of value (x + 8y + 64z) / 512 at voxel (x, y, z), 1/8 mm voxels (so one
// texture unit is one millimetre), cut through its voxel layer 3 in each orientation into a
// 64 x 64 framebuffer, fixed-function at opacity 0.5. Texture coordinate c covers voxel c * 8 -
// 0.5.
TEST_F(VolumeTextureGLTest, TheThreeSliceCutsShowTheExpectedGrey) {
  phantoms::PhantomVolume grid;
  grid.width = grid.height = grid.depth = 8;
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) grid.voxels.push_back((x + 8.0f * y + 64.0f * z) / 512.0f);
  auto volume = VolumeOf(grid, 1.0 / 8);
  ASSERT_TRUE(volume->Upload());

  FrameBufferObject target;
  FrameBufferObjectManager::Create(target, 1, 64, 64);
  ASSERT_TRUE(target.complete);
  const double depth = 3.5 / 8;  // voxel layer 3
  // The view matrix the volume set hands over: centre the millimetre box on the origin.
  const glm::dmat4 view = glm::translate(glm::dmat4(1.0), glm::dvec3(-0.5));
  const SliceRect rect{0, 1, 0, 1, 0, 0, 64, 64};

  struct Cut {
    const char* name;
    void (BasicVolumeTexture::*draw)(const glm::dmat4&, double, double, const SliceRect&);
    // The voxel coordinate at texture position (s from the left, t from the top) of the quad.
    glm::dvec3 (*voxel_at)(double s, double t);
  };
  const Cut cuts[] = {
      {"axial", &BasicVolumeTexture::DrawAxialSlice,
       [](double s, double t) { return glm::dvec3(s * 8 - 0.5, t * 8 - 0.5, 3.0); }},
      {"coronal", &BasicVolumeTexture::DrawCoronalSlice,
       [](double s, double t) { return glm::dvec3(s * 8 - 0.5, 3.0, (1 - t) * 8 - 0.5); }},
      {"sagittal", &BasicVolumeTexture::DrawSagittalSlice,
       [](double s, double t) { return glm::dvec3(3.0, s * 8 - 0.5, (1 - t) * 8 - 0.5); }},
  };
  for (const Cut& cut : cuts) {
    const auto draw = [&] {
      glDisable(GL_DEPTH_TEST);
      (volume.get()->*cut.draw)(view, depth, 0.5, rect);
    };
    // Pixels well inside the volume (interpolation reaches no border).
    const auto read = [&] {
      for (int px : {12, 28, 44}) {
        for (int py : {12, 36, 52}) {
          float rgba[4] = {};
          glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
          glReadPixels(px, 63 - py, 1, 1, GL_RGBA, GL_FLOAT, rgba);
          const glm::dvec3 v = cut.voxel_at((px + 0.5) / 64, (py + 0.5) / 64);
          const double grey = (v.x + 8 * v.y + 64 * v.z) / 512;
          EXPECT_NEAR(rgba[0], grey, 2.0 / 255) << cut.name << " at " << px << ", " << py;
          EXPECT_NEAR(rgba[3] * 255, 127, 0.5) << cut.name << ": alpha of opacity 0.5";
        }
      }
    };
    DrawIntoTarget(target, 64, draw, read);
    EXPECT_TRUE(Toolkit().Nesting.Balanced()) << cut.name;
  }
  FrameBufferObjectManager::Release(target);
}

// The flat slice image: drawn from the voxels while they are held, nothing once they are gone.
TEST_F(VolumeTextureGLTest, TheFlatSliceDrawsOnlyWhileTheVoxelsAreHeld) {
  auto volume = VolumeOf(phantoms::Constant(4, 4, 2, 1.0f), 1.0);
  const SliceRect rect{0, 1, 0, 1, 10, 10, 40, 40};
  RenderFrame([&] { volume->DrawSlice2D(glm::dmat4(1.0), 1, 255, rect); });
  EXPECT_TRUE(PixelIs(30, 30, {255, 255, 255, 255}));
  RenderFrame([&] { volume->DrawSlice2D(glm::dmat4(1.0), 2, 255, rect); });
  EXPECT_TRUE(PixelIs(30, 30, {0, 0, 0, 255})) << "beyond the last slice: nothing";
  ASSERT_TRUE(volume->Upload());
  RenderFrame([&] { volume->DrawSlice2D(glm::dmat4(1.0), 0, 255, rect); });
  EXPECT_TRUE(PixelIs(30, 30, {0, 0, 0, 255})) << "after the upload: nothing";
}

// Through the programs of the slots: slot 1 (colour volumes) always draws at opacity 1, slot 2
// (one colour) scales the window colour's alpha by the value and the opacity. A white 8^3 volume
// cut at opacity 0.2 into a framebuffer without blending.
TEST_F(VolumeTextureGLTest, TheSlotProgramsGetTheirUniforms) {
  TheShaderList() = std::make_shared<ShaderManager>();
  ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
  ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
  BasicVolumeTexture::ShaderSlots().clear();
  auto volume = VolumeOf(phantoms::Constant(8, 8, 8, 1.0f), 1.0 / 8);
  ASSERT_TRUE(volume->Upload());
  ASSERT_EQ(BasicVolumeTexture::ShaderSlots().size(), 3u) << "filled by the first upload";

  FrameBufferObject target;
  FrameBufferObjectManager::Create(target, 1, 16, 16);
  ASSERT_TRUE(target.complete);
  const struct {
    int32_t slot;
    float alpha;
  } cases[] = {{1, 1.0f}, {2, 0.2f}};
  for (const auto& c : cases) {
    volume->SetShaderSlot(c.slot);
    ASSERT_EQ(volume->ShaderSlot(), c.slot);
    float rgba[4] = {};
    DrawIntoTarget(
        target, 16,
        [&] {
          volume->DrawAxialSlice(glm::translate(glm::dmat4(1.0), glm::dvec3(-0.5)), 0.5, 0.2,
                                 SliceRect{0, 1, 0, 1, 0, 0, 16, 16});
        },
        [&] {
          glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
          glReadPixels(8, 8, 1, 1, GL_RGBA, GL_FLOAT, rgba);
        });
    EXPECT_NEAR(rgba[0], 1.0f, 0.01f) << "slot " << c.slot;
    EXPECT_NEAR(rgba[3], c.alpha, 0.01f) << "slot " << c.slot;
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0) << "unbound after the draw";
  }
  FrameBufferObjectManager::Release(target);
  BasicVolumeTexture::ShaderSlots().clear();
  TheShaderList().reset();
}
