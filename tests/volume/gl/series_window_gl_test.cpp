// A CT series on the graphics card: its voxels (value / 255) leave 0..1, so its transfer table
// spans its own value range and its first window is that range. Before, the window was held to
// 0..1 and every voxel above 255 looked up the table's last entry: the slice showed saturated
// white. Now a mid-range value draws mid-grey.
// Without programs the texels were drawn as stored, so the same slice was white there still; now
// they are stored across the value span and a mid-range value draws mid-grey on that path too.
// The same tiny CT then checks the threshold at load, the block lists' deletion, slices without
// direct state access and the ray programs' lookups; the ray-cast frames are kept as
// SeriesRayCast.*.png next to the test output.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"
#include "support/CtBlocks.h"
#include "support/GLTestFixture.h"
#include "support/VolumeGraphicsFixture.h"
#include "support/VolumeProgramsFixture.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/SeriesSet.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace series_window_gl_test {

namespace {

class SeriesWindowGLTest : public VolumeProgramsFixture {
 protected:
  void SetUp() override {
    VolumeProgramsFixture::SetUp();
    if (HasFatalFailure()) return;
    BasicVolumeTexture::ShaderSlots().clear();
  }
  void TearDown() override {
    BasicVolumeTexture::ShaderSlots().clear();
    TheShaderList().reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }
};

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
  void RecordBlockList(BlockListRecord& record, const BlockListFaces& faces) override {
    TheGLVolumeGraphics().RecordBlockList(record, faces);
  }
  void ReleaseBlockList(BlockListRecord& record) override {
    TheGLVolumeGraphics().ReleaseBlockList(record);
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
  auto red_at = [](int x) {
    float rgba[4] = {};
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadPixels(x, 8, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    return rgba[0];
  };
  Reds reds{};
  DrawIntoTarget(target, 16, draw, [&] { reds = {red_at(2), red_at(8), red_at(14)}; });
  FrameBufferObjectManager::Release(target);
  return reds;
}

// The first draw of a series as loaded: a SeriesSet with the image copied in, uploaded, drawing
// through the slice program.
std::shared_ptr<SeriesSet> LoadedSeries(const FloatVolume& image) {
  auto series = std::make_shared<SeriesSet>();
  EXPECT_TRUE(series->SetImageData("ct", image));
  EXPECT_TRUE(series->Upload());
  series->SetShaderSlot(0);
  return series;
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
  EXPECT_TRUE(Toolkit().Nesting.Balanced());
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
  EXPECT_TRUE(Toolkit().Nesting.Balanced());
}

TEST_F(SeriesWindowGLTest, TheThresholdStartsAtTheSpansLowEndSoEverySeriesDrawsAtLoad) {
  // A DICOM series started with the threshold at 1.0: an 8-bit series (voxels 0..1) was hidden
  // whole and a CT lost fat and lung. Now it starts at the span's low end and may go down to it.
  const struct {
    const char* what;
    Blocks values;
    float drawn_low;  // the left block's value, drawn unless it is the span's low end
  } cases[] = {
      {"8-bit", {0.0f, 100.0f, 255.0f}, 0.0f},
      {"CT with lung", {-1024.0f, -500.0f, 3071.0f}, -1024.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto series = LoadedSeries(*CtBlocks(c.values));
    float low = 0, high = 0;
    series->GetValueSpan(low, high);
    EXPECT_EQ(series->scan_threshold, low);
    const Reds reds =
        RedsOfTheBlocks([&] { series->DrawAxialSlice(kCentred, 0.5, 1.0, kWholeTarget); });
    const float expected = (c.values.middle - c.values.left) / (c.values.right - c.values.left);
    EXPECT_NEAR(reds.middle, expected, 0.02f) << "the middle block is drawn at load";
    EXPECT_NEAR(reds.dense, 1.0f, 0.01f);

    // Raised above the middle block it hides it; lowered to the span's low end it shows it again.
    series->scan_threshold = Stored(c.values.middle + 50.0f);
    EXPECT_NEAR(
        RedsOfTheBlocks([&] { series->DrawAxialSlice(kCentred, 0.5, 1.0, kWholeTarget); }).middle,
        0.0f, 0.01f);
    series->scan_threshold = low;
    EXPECT_NEAR(
        RedsOfTheBlocks([&] { series->DrawAxialSlice(kCentred, 0.5, 1.0, kWholeTarget); }).middle,
        expected, 0.02f);
  }
}

TEST_F(SeriesWindowGLTest, AVolumesBlockListsAreDeletedWithIt) {
  // The block list outlived its volume: every body-area change and every cleared registration
  // result leaked it. Now it goes with it.
  auto series = LoadedSeries(*CtBlocks());
  const uint32_t buffers[2] = {series->BlockList().buffer, series->BlockList().index_buffer};
  for (const uint32_t buffer : buffers) ASSERT_TRUE(buffer != 0 && glIsBuffer(buffer));
  series.reset();
  for (const uint32_t buffer : buffers) EXPECT_FALSE(glIsBuffer(buffer));
}

namespace {
// While it lives the driver offers no direct state access: the extension flag is off and the
// entry points that extension gives are null, so a call through one of them crashes.
class WithoutDirectStateAccess {
 public:
  WithoutDirectStateAccess()
      : offered_(__GLEW_EXT_direct_state_access),
        uniform1i_(__glewProgramUniform1iEXT),
        uniform1fv_(__glewProgramUniform1fvEXT),
        uniform2fv_(__glewProgramUniform2fvEXT),
        uniform3fv_(__glewProgramUniform3fvEXT),
        uniform4fv_(__glewProgramUniform4fvEXT),
        matrix4fv_(__glewProgramUniformMatrix4fvEXT),
        matrix_load_(__glewMatrixLoaddEXT),
        bind_multi_(__glewBindMultiTextureEXT) {
    __GLEW_EXT_direct_state_access = GL_FALSE;
    __glewProgramUniform1iEXT = nullptr;
    __glewProgramUniform1fvEXT = nullptr;
    __glewProgramUniform2fvEXT = nullptr;
    __glewProgramUniform3fvEXT = nullptr;
    __glewProgramUniform4fvEXT = nullptr;
    __glewProgramUniformMatrix4fvEXT = nullptr;
    __glewMatrixLoaddEXT = nullptr;
    __glewBindMultiTextureEXT = nullptr;
  }
  ~WithoutDirectStateAccess() {
    __GLEW_EXT_direct_state_access = offered_;
    __glewProgramUniform1iEXT = uniform1i_;
    __glewProgramUniform1fvEXT = uniform1fv_;
    __glewProgramUniform2fvEXT = uniform2fv_;
    __glewProgramUniform3fvEXT = uniform3fv_;
    __glewProgramUniform4fvEXT = uniform4fv_;
    __glewProgramUniformMatrix4fvEXT = matrix4fv_;
    __glewMatrixLoaddEXT = matrix_load_;
    __glewBindMultiTextureEXT = bind_multi_;
  }

 private:
  GLboolean offered_;
  PFNGLPROGRAMUNIFORM1IEXTPROC uniform1i_;
  PFNGLPROGRAMUNIFORM1FVEXTPROC uniform1fv_;
  PFNGLPROGRAMUNIFORM2FVEXTPROC uniform2fv_;
  PFNGLPROGRAMUNIFORM3FVEXTPROC uniform3fv_;
  PFNGLPROGRAMUNIFORM4FVEXTPROC uniform4fv_;
  PFNGLPROGRAMUNIFORMMATRIX4FVEXTPROC matrix4fv_;
  PFNGLMATRIXLOADDEXTPROC matrix_load_;
  PFNGLBINDMULTITEXTUREEXTPROC bind_multi_;
};
}  // namespace

TEST_F(SeriesWindowGLTest, SlicesDrawTheSameWithoutDirectStateAccess) {
  // Binding a volume set three uniforms through direct-state-access entry points alone: a driver
  // without that extension called a null pointer. Now they are set while the program is current.
  const auto series = LoadedSeries(*CtBlocks());
  series->SetWindowMinimum(Stored(0.0f));
  series->SetWindowMaximum(Stored(2000.0f));
  series->ApplyTransferFunction();
  auto draw = [&] {
    return RedsOfTheBlocks([&] { series->DrawAxialSlice(kCentred, 0.5, 1.0, kWholeTarget); });
  };
  const Reds offered = draw();
  ASSERT_NEAR(offered.middle, 0.5f, 0.02f) << "the window's middle";
  Reds without{};
  {
    WithoutDirectStateAccess driver;
    without = draw();
  }
  EXPECT_FLOAT_EQ(without.air, offered.air);
  EXPECT_FLOAT_EQ(without.middle, offered.middle);
  EXPECT_FLOAT_EQ(without.dense, offered.dense);
  EXPECT_TRUE(Toolkit().Nesting.Balanced());
}

namespace {
constexpr double kViewDistance = 100.0;
constexpr double kCubeSide = 36.0;  // mm: each block is 12 mm, about 25 pixels at 100 mm

class HeadOnView : public RayCastView {
 public:
  void ApplyCamera() override { glTranslated(0, 0, -kViewDistance); }
  bool DepthClamp() const override { return false; }
  glm::dvec3 CameraPosition() const override { return {0, 0, kViewDistance}; }
  RayCastLight Light() const override { return {}; }
  int32_t InteractionLevel() const override { return 1; }
  std::optional<glm::dvec4> ClipPlane() const override { return std::nullopt; }
};

// The ray-cast picture of the CT cube seen head-on, and the colours of its three blocks.
class SeriesRayCastGLTest : public SeriesWindowGLTest {
 protected:
  void SetUp() override {
    SeriesWindowGLTest::SetUp();
    fbo_ =
        TheFrameBufferObjects().Ensure("FBO_3D", VolumeRenderer::kAttachmentCount, kWidth, kHeight);
    ASSERT_TRUE(fbo_ && fbo_->complete);
    set_ = VolumeTexture::Create();
    series_ = std::make_shared<SeriesSet>();
    ASSERT_TRUE(series_->SetImageData("ct", *CtBlocks({}, kCubeSide)));
    set_->AddVolume(series_);
    ASSERT_TRUE(series_->IsUploaded());
    renderer_ = std::make_shared<VolumeRenderer>(set_, std::make_shared<HeadOnView>());
  }
  void TearDown() override {
    renderer_.reset();
    set_.reset();
    series_.reset();
    TheFrameBufferObjects().entries.clear();
    fbo_.reset();
    SeriesWindowGLTest::TearDown();
  }
  void Window(float low, float high) {
    series_->SetWindowMinimum(Stored(low));
    series_->SetWindowMaximum(Stored(high));
    series_->ApplyTransferFunction();
  }
  // Each block's colour at the middle row: 25 pixels left of the centre, the centre, 25 right.
  struct Picture {
    ColorRGBA air, middle, dense;
  };
  Picture Render(int32_t method, const std::string& saved_as) {
    renderer_->SetShader(method);
    RenderFrame([&] { renderer_->Render(series_); });
    EXPECT_TRUE(SaveFrame(saved_as));
    return {PixelAt(kWidth / 2 - 25, kHeight / 2), PixelAt(kWidth / 2, kHeight / 2),
            PixelAt(kWidth / 2 + 25, kHeight / 2)};
  }

  std::shared_ptr<FrameBufferObject> fbo_;
  std::shared_ptr<VolumeTexture> set_;
  std::shared_ptr<SeriesSet> series_;
  std::shared_ptr<VolumeRenderer> renderer_;
};

int Brightness(const ColorRGBA& c) { return c.r + c.g + c.b; }
}  // namespace

TEST_F(SeriesRayCastGLTest, TheTransferFunctionLooksACtUpByItsValues) {
  // The ray programs looked a CT's samples (value / 255, up to 12) up in the table as they were:
  // every tissue took the table's last entry and the middle block looked like the dense one. Now
  // each sample is placed across the span first, and a window over 0..2000 HU shows the middle
  // block (1000 HU) half way up its ramp.
  Window(0.0f, 2000.0f);
  const Picture picture = Render(VolumeRenderer::kTransferSlot, "SeriesRayCast.Transfer.png");
  EXPECT_GT(Brightness(picture.dense), 600) << "above the window: full white";
  EXPECT_LT(Brightness(picture.middle), Brightness(picture.dense) - 150)
      << "inside the window: darker than the dense block";
  EXPECT_GT(Brightness(picture.middle), 60) << "but drawn";
}

TEST_F(SeriesRayCastGLTest, MaximumIntensityAndGreyFollowTheWindow) {
  // The MIP and grey programs wrote a CT's raw samples out: everything above 255 HU saturated
  // white whatever the window. Now both write the windowed sample: a window from 900 HU leaves
  // the middle block (1000 HU) dark, one over 0..1000 HU makes it white; the dense block is white
  // in both. (The grey program's colour is the windowed value times 2.5, as for any volume.)
  for (const int32_t method : {VolumeRenderer::kMipSlot, VolumeRenderer::kGreySlot}) {
    SCOPED_TRACE(method);
    const std::string name = std::to_string(method) + ".png";
    Window(900.0f, 3071.0f);
    const Picture high = Render(method, "SeriesRayCast.From900." + name);
    Window(0.0f, 1000.0f);
    const Picture narrow = Render(method, "SeriesRayCast.To1000." + name);
    EXPECT_LT(Brightness(high.middle), 150) << "just above the window's minimum";
    EXPECT_GT(Brightness(narrow.middle), 700) << "at the window's maximum";
    EXPECT_GT(Brightness(high.dense), 700);
    EXPECT_GT(Brightness(narrow.dense), 700);
  }
}

}  // namespace series_window_gl_test
