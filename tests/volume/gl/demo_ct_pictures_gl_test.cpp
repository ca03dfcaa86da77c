// The demo's CT series (the one vexa-make-samples writes: air -1000 HU, a body of 40 HU, a sphere
// of 1000 HU) loaded from its DICOM files, shown as an axial slice under a soft-tissue and a lung
// window and ray cast with two transfer functions. Each picture is kept as DemoCt.*.png next to
// the test output; the checks compare them where the windows say they must differ.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "dicom_samples/SyntheticDicom.h"
#include "support/GLTestFixture.h"
#include "support/VolumeProgramsFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/SeriesSet.h"
#include "volume/ShaderManager.h"
#include "volume/TransferFunctionPreset.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace demo_ct_pictures_gl_test {

namespace {

const std::string kUid = "1.2.826.0.1.3680043.9.7002.1.1";  // the demo's CT series
constexpr int kSize = 64, kSlices = 48;

class HeadOnView : public RayCastView {
 public:
  void ApplyCamera() override { glTranslated(0, 0, -kDistance); }
  bool DepthClamp() const override { return false; }
  glm::dvec3 CameraPosition() const override { return {0, 0, kDistance}; }
  RayCastLight Light() const override { return {}; }
  int32_t InteractionLevel() const override { return 1; }
  std::optional<glm::dvec4> ClipPlane() const override { return std::nullopt; }
  static constexpr double kDistance = 200.0;
};

class DemoCtPicturesTest : public VolumeProgramsFixture {
 protected:
  void SetUp() override {
    VolumeProgramsFixture::SetUp();
    if (HasFatalFailure()) return;
    BasicVolumeTexture::ShaderSlots().clear();
    const std::string scans = folder_ / "Viewer/Scans/Samples/ct";
    ASSERT_TRUE(WriteCtLikeSeries(scans, "1.2.826.0.1.3680043.9.7002.1", kUid, kSlices, kSize));
    std::filesystem::create_directories(folder_ / "Images");
    series_ = std::make_shared<SeriesSet>();
    {
      ScopedBaseFolder base(folder_.Path());
      ASSERT_TRUE(series_->Load(scans, kUid));
    }
    set_ = VolumeTexture::Create();
    set_->AddVolume(series_);
    ASSERT_TRUE(series_->IsUploaded());
    series_->SetShaderSlot(0);
  }
  void TearDown() override {
    renderer_.reset();
    set_.reset();
    series_.reset();
    TheFrameBufferObjects().entries.clear();
    BasicVolumeTexture::ShaderSlots().clear();
    TheShaderList().reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }
  // A window given as centre and width in HU, as a radiologist states it.
  void Window(float centre, float width) {
    series_->SetControlPoints({});
    series_->SetWindowMinimum((centre - width / 2) / 255);
    series_->SetWindowMaximum((centre + width / 2) / 255);
    series_->ApplyTransferFunction();
  }
  // The middle axial slice over a 200-pixel square at (60, 20).
  void DrawSlice(const std::string& saved_as) {
    const SliceRect square{0, 1, 0, 1, 60, 20, 260, 220};
    // Texture coordinates in, texture coordinates out: the view undoes the texture matrix's
    // millimetres about the centre.
    const Vector3d& e = series_->Extents();
    const glm::dvec3 extents(e.x, e.y, e.z);
    const glm::dmat4 centred = glm::scale(glm::translate(glm::dmat4(1.0), -extents / 2.0), extents);
    RenderFrame([&] {
      glPushAttrib(GL_ENABLE_BIT);
      glDisable(GL_BLEND);
      series_->DrawAxialSlice(centred, 0.5, 1.0, square);
      glPopAttrib();
    });
    EXPECT_TRUE(SaveFrame(saved_as));
  }
  void RayCast(const std::string& saved_as) {
    if (!fbo_)
      fbo_ = TheFrameBufferObjects().Ensure("FBO_3D", VolumeRenderer::kAttachmentCount, kWidth,
                                            kHeight);
    ASSERT_TRUE(fbo_ && fbo_->complete);
    if (!renderer_)
      renderer_ = std::make_shared<VolumeRenderer>(set_, std::make_shared<HeadOnView>());
    renderer_->SetShader(VolumeRenderer::kTransferSlot);
    RenderFrame([&] { renderer_->Render(series_); });
    EXPECT_TRUE(SaveFrame(saved_as));
  }
  static int Grey(const ColorRGBA& c) { return (c.r + c.g + c.b) / 3; }

  TempFolder folder_;
  std::shared_ptr<SeriesSet> series_;
  std::shared_ptr<VolumeTexture> set_;
  std::shared_ptr<FrameBufferObject> fbo_;
  std::shared_ptr<VolumeRenderer> renderer_;
};

// In the slice: the body (40 HU) left of the sphere, and the sphere (1000 HU) in the middle.
constexpr int kBodyX = 100, kSphereX = 160, kRow = 120;

}  // namespace

TEST_F(DemoCtPicturesTest, SoftTissueAndLungWindowsOfTheSlice) {
  float low = 0, high = 0;
  series_->GetValueSpan(low, high);
  EXPECT_FLOAT_EQ(low * 255, -1000.0f);
  EXPECT_FLOAT_EQ(high * 255, 1000.0f);

  Window(40, 400);  // -160..240 HU
  DrawSlice("DemoCt.Slice.SoftTissue.png");
  const int body_soft = Grey(PixelAt(kBodyX, kRow)), sphere_soft = Grey(PixelAt(kSphereX, kRow));
  Window(-600, 1500);  // -1350..150 HU
  DrawSlice("DemoCt.Slice.Lung.png");
  const int body_lung = Grey(PixelAt(kBodyX, kRow)), sphere_lung = Grey(PixelAt(kSphereX, kRow));

  EXPECT_NEAR(body_soft, 255 * 200 / 400, 8) << "40 HU mid-way up the soft-tissue window";
  EXPECT_NEAR(body_lung, 255 * 1390 / 1500, 8) << "40 HU near the top of the lung window";
  EXPECT_GT(sphere_soft, 250);
  EXPECT_GT(sphere_lung, 250);
}

TEST_F(DemoCtPicturesTest, TwoTransferFunctionsOfTheRayCast) {
  // Bone only: the sphere white, the body transparent.
  Window(700, 200);
  RayCast("DemoCt.RayCast.Bone.png");
  const ColorRGBA bone_centre = PixelAt(kWidth / 2, kHeight / 2);
  // Soft tissue in orange, half transparent, and the sphere in blue.
  const uint8_t clear[4] = {0, 0, 0, 0}, orange[4] = {255, 128, 0, 255},
                blue[4] = {0, 64, 255, 255};
  series_->SetControlPoints({MakeTransferFunctionPreset(-200.0f / 255, 0.0f, clear),
                             MakeTransferFunctionPreset(0.0f, 0.05f, orange),
                             MakeTransferFunctionPreset(100.0f / 255, 0.05f, orange),
                             MakeTransferFunctionPreset(500.0f / 255, 1.0f, blue),
                             MakeTransferFunctionPreset(1000.0f / 255, 1.0f, blue)});
  series_->ApplyTransferFunction();
  RayCast("DemoCt.RayCast.TissueAndBone.png");
  const ColorRGBA tissue_centre = PixelAt(kWidth / 2, kHeight / 2);

  EXPECT_GT(Grey(bone_centre), 150) << "the sphere lit white";
  EXPECT_LT(std::abs(bone_centre.r - bone_centre.b), 30) << "grey, not coloured";
  EXPECT_GT(tissue_centre.r + tissue_centre.b, 100) << "drawn";
  EXPECT_GT(std::abs(tissue_centre.r - tissue_centre.b), 40) << "coloured by the points";
}

}  // namespace demo_ct_pictures_gl_test
