// A CT series on the graphics card: its voxels (value / 255) leave 0..1, so its transfer table
// spans its own value range and its first window is that range. Before, the window was held to
// 0..1 and every voxel above 255 looked up the table's last entry: the slice showed saturated
// white. Now a mid-range value draws mid-grey.
// Without programs the texels were drawn as stored, so the same slice was white there still; now
// they are stored across the value span and a mid-range value draws mid-grey on that path too.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "gui/GLNesting.h"
#include "support/GLTestFixture.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/SeriesSet.h"
#include "volume/ShaderManager.h"

namespace {

class SeriesWindowGLTest : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    InstallVolumeGraphics(&TheGLVolumeGraphics());
    TheShaderList() = std::make_shared<ShaderManager>();
    ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
    ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
    BasicVolumeTexture::ShaderSlots().clear();
  }
  void TearDown() override {
    BasicVolumeTexture::ShaderSlots().clear();
    TheShaderList().reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }
};

// A 1 mm box of 12 x 4 x 4 voxels in Hounsfield units: air in the left third, 1000 in the
// middle, 3071 in the right.
FloatVolume::Pointer CtBlocks() {
  FloatVolume::Pointer image = FloatVolume::New();
  FloatVolume::SizeType size;
  size[0] = 12;
  size[1] = 4;
  size[2] = 4;
  image->SetRegions(FloatVolume::RegionType(size));
  image->Allocate();
  const double spacing[3] = {1.0 / 12, 0.25, 0.25};
  image->SetSpacing(spacing);
  float* voxel = image->GetBufferPointer();
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 12; ++x) *voxel++ = x < 4 ? -1024.0f : x < 8 ? 1000.0f : 3071.0f;
  return image;
}

// A VolumeGraphics on the GL one that offers no programs, as a driver without GLSL does.
class WithoutPrograms final : public VolumeGraphics {
 public:
  bool ShadersEnabled() override { return false; }
  int32_t MaxTextureSize() override { return TheGLVolumeGraphics().MaxTextureSize(); }
  bool UploadVolumeImage(GLTexture& texture, const float* voxels, int32_t width, int32_t height,
                         int32_t depth, uint32_t type, uint32_t format, int32_t internal_format,
                         StoredSpan stored) override {
    return TheGLVolumeGraphics().UploadVolumeImage(texture, voxels, width, height, depth, type,
                                                   format, internal_format, stored);
  }
  void UploadTransferTable(GLTexture& texture, const std::vector<TransferEntry>& table) override {
    TheGLVolumeGraphics().UploadTransferTable(texture, table);
  }
  void RecordBlockList(uint32_t& list_id, const VolumeBlockNode& root, int32_t budget) override {
    TheGLVolumeGraphics().RecordBlockList(list_id, root, budget);
  }
};

struct Reds {
  float air, middle, dense;
};

// Draws into a 16 x 16 target with draw and reads the red of the row's three blocks.
Reds RedsOfTheBlocks(const std::function<void()>& draw) {
  FrameBufferObject target;
  FrameBufferObjectManager::Create(target, 1, 16, 16);
  EXPECT_TRUE(target.complete);
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
  FrameBufferObjectManager::SelectAttachment(0, target, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                                             1.0f);
  glViewport(0, 0, 16, 16);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 16, 16, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  GL::PushMatrix();
  glLoadIdentity();
  draw();
  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  auto red_at = [](int x) {
    float rgba[4] = {};
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadPixels(x, 8, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    return rgba[0];
  };
  const Reds reds{red_at(2), red_at(8), red_at(14)};
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  GL::PopAttrib();
  FrameBufferObjectManager::Release(target);
  return reds;
}

const SliceRect kWholeTarget{0, 1, 0, 1, 0, 0, 16, 16};
const glm::dmat4 kCentred = glm::translate(glm::dmat4(1.0), glm::dvec3(-0.5));
constexpr float kMiddleGrey = (1000.0f + 1024) / (3071 + 1024);

}  // namespace

TEST_F(SeriesWindowGLTest, ACtSliceIsWindowedOverItsOwnRangeNotSaturated) {
  auto series = std::make_shared<SeriesSet>();
  ASSERT_TRUE(series->SetImageData("ct", *CtBlocks()));
  EXPECT_FLOAT_EQ(series->GetWindowMinimum(), -1024.0f / 255);
  EXPECT_FLOAT_EQ(series->GetWindowMaximum(), 3071.0f / 255);
  ASSERT_TRUE(series->Upload());
  series->SetShaderSlot(0);

  const Reds reds =
      RedsOfTheBlocks([&] { series->DrawAxialSlice(kCentred, 0.5, 1.0, kWholeTarget); });
  EXPECT_NEAR(reds.air, 0.0f, 0.01f) << "below the threshold: not drawn";
  EXPECT_NEAR(reds.middle, kMiddleGrey, 0.02f) << "mid-grey, not white";
  EXPECT_NEAR(reds.dense, 1.0f, 0.01f) << "the top of the range is the top of the window";
  EXPECT_TRUE(GL::NestingIsBalanced());
}

TEST_F(SeriesWindowGLTest, WithoutProgramsACtSliceSpansItsOwnRangeNotSaturated) {
  WithoutPrograms graphics;
  InstallVolumeGraphics(&graphics);
  BasicVolumeTexture::ShaderSlots().clear();
  const struct {
    const char* what;
    bool upload;  // the cut samples the 3D texture; the flat slice uploads its own picture
    std::function<void(SeriesSet&)> draw;
  } cases[] = {
      {"cut of the 3D texture", true,
       [](SeriesSet& series) { series.DrawAxialSlice(kCentred, 0.5, 1.0, kWholeTarget); }},
      {"flat slice", false,
       [](SeriesSet& series) { series.DrawSlice2D(kCentred, 1, 255.0, kWholeTarget); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto series = std::make_shared<SeriesSet>();
    ASSERT_TRUE(series->SetImageData("ct", *CtBlocks()));
    if (c.upload) ASSERT_TRUE(series->Upload());
    const Reds reds = RedsOfTheBlocks([&] { c.draw(*series); });
    EXPECT_NEAR(reds.air, 0.0f, 0.01f) << "the bottom of the span is black";
    EXPECT_NEAR(reds.middle, kMiddleGrey, 0.02f) << "mid-grey, not white";
    EXPECT_NEAR(reds.dense, 1.0f, 0.01f) << "the top of the span is white";
    float red_scale = 0;
    glGetFloatv(GL_RED_SCALE, &red_scale);
    EXPECT_EQ(red_scale, 1.0f) << "the pixel transfer is left as it was";
  }
  InstallVolumeGraphics(&TheGLVolumeGraphics());
  EXPECT_TRUE(GL::NestingIsBalanced());
}
