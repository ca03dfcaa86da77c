// The GPU ray caster on llvmpipe: a radial sphere (1 at the centre falling to 0 at 40% of the grid)
// seen head-on from 100 mm. Checks read the frame composited over a black view; each method's
// frame is kept as VolumeRenderer.<Method>.png next to the test output.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/GLTestFixture.h"
#include "support/VolumeProgramsFixture.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace {

constexpr int kSide = 32;
constexpr double kDistance = 100.0;
constexpr int kCentreX = GLTestFixture::kWidth / 2;
constexpr int kCentreY = GLTestFixture::kHeight / 2;
// The sphere's radius (0.4 x 32 mm) seen from 100 mm with a 60 degree field over 240 pixels.
const double kRadiusPixels = 0.4 * kSide / (kDistance * std::tan(30.0 * 3.14159265358979 / 180.0)) *
                             GLTestFixture::kHeight / 2;

class FixedView : public RayCastView {
 public:
  void ApplyCamera() override { glTranslated(0, 0, -distance); }
  bool DepthClamp() const override { return depth_clamp; }
  glm::dvec3 CameraPosition() const override { return {0, 0, distance}; }
  RayCastLight Light() const override { return {}; }
  int32_t InteractionLevel() const override { return level; }
  std::optional<glm::dvec4> ClipPlane() const override { return clip; }

  int32_t level = 1;
  std::optional<glm::dvec4> clip;
  double distance = kDistance;
  bool depth_clamp = false;
};

// Remembers whether the face passes chose the block list's outer faces only; draws the whole list
// instead when told to.
class ProxyWatchingRenderer : public VolumeRenderer {
 public:
  using VolumeRenderer::VolumeRenderer;
  bool outer_faces = false;
  bool whole_list = false;

 protected:
  void DrawProxy(BasicVolumeTexture& volume, bool outer) override {
    outer_faces = outer;
    VolumeRenderer::DrawProxy(volume, outer && !whole_list);
  }
};

std::shared_ptr<BasicVolumeTexture> RadialSphere() {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {kSide, kSide, kSide};
  volume->spacing = {1, 1, 1};
  volume->ResizeVoxels();
  const double centre = (kSide - 1) / 2.0, radius = 0.4 * kSide;
  for (int z = 0; z < kSide; ++z)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double r = std::sqrt((x - centre) * (x - centre) + (y - centre) * (y - centre) +
                                   (z - centre) * (z - centre));
        volume->voxels[(static_cast<std::size_t>(z) * kSide + y) * kSide + x] =
            static_cast<float>(std::clamp(1.0 - r / radius, 0.0, 1.0));
      }
  volume->scan_threshold = 0.02f;
  return volume;
}

class RayCastGLTest : public VolumeProgramsFixture {
 protected:
  void SetUp() override {
    VolumeProgramsFixture::SetUp();
    if (HasFatalFailure()) return;
    fbo_ =
        TheFrameBufferObjects().Ensure("FBO_3D", VolumeRenderer::kAttachmentCount, kWidth, kHeight);
    ASSERT_TRUE(fbo_ && fbo_->complete);
    set_ = VolumeTexture::Create();
    volume_ = RadialSphere();
    set_->AddVolume(volume_);
    ASSERT_TRUE(volume_->IsUploaded());
    view_ = std::make_shared<FixedView>();
    renderer_ = std::make_shared<ProxyWatchingRenderer>(set_, view_);
  }
  void TearDown() override {
    renderer_.reset();
    set_.reset();
    volume_.reset();
    TheFrameBufferObjects().entries.clear();
    fbo_.reset();
    BasicVolumeTexture::ShaderSlots().clear();
    TheShaderList().reset();
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }

  void Render() {
    RenderFrame([&] { renderer_->Render(volume_); });
  }
  bool Drawn(int x, int y) const { return !PixelIs(x, y, {0, 0, 0, 255}, 0); }
  int Grey(int x, int y) const { return PixelAt(x, y).r; }
  // The frame's pixels around the sphere, for comparing whole images.
  std::vector<ColorRGBA> Window() const {
    std::vector<ColorRGBA> pixels;
    for (int y = kCentreY - 40; y <= kCentreY + 40; y += 2)
      for (int x = kCentreX - 40; x <= kCentreX + 40; x += 2) pixels.push_back(PixelAt(x, y));
    return pixels;
  }
  std::vector<ColorRGBA> AllPixels() const {
    std::vector<ColorRGBA> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
  }
  // The window's left half as one slice at that scaled depth, drawn into the slice attachment at
  // that level as the 3D view draws its slices (a projection over the whole window).
  void DrawLeftHalfSlice(int32_t level, float depth) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    VolumeRenderer::BeginSceneSlices(*fbo_, level);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, 0, 1);  // window depth = -z
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, -depth);
    glVertex3f(kWidth / 2.0f, 0, -depth);
    glVertex3f(kWidth / 2.0f, kHeight, -depth);
    glVertex3f(0, kHeight, -depth);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    VolumeRenderer::EndSceneSlices();
    glPopAttrib();
  }
  // Without the gather program the reduced pass writes its image as it is.
  void DropGatherProgram() {
    auto& entries = TheShaderList()->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const auto& entry) {
                                   return entry && entry->name == "Volume Gather Blocks";
                                 }),
                  entries.end());
    renderer_->ReloadShaders();
  }
  static int Difference(const std::vector<ColorRGBA>& a, const std::vector<ColorRGBA>& b) {
    int total = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
      total += std::abs(a[k].r - b[k].r) + std::abs(a[k].g - b[k].g) + std::abs(a[k].b - b[k].b);
    return total;
  }
  // Opaque inside 0.8 of the projected radius, background beyond 1.2 of it, on eight spokes.
  void ExpectSilhouette(const char* what) {
    for (int spoke = 0; spoke < 8; ++spoke) {
      const double angle = spoke * 3.14159265358979 / 4;
      for (double fraction : {0.0, 0.4, 0.8}) {
        const int x =
            kCentreX + static_cast<int>(std::lround(fraction * kRadiusPixels * std::cos(angle)));
        const int y =
            kCentreY + static_cast<int>(std::lround(fraction * kRadiusPixels * std::sin(angle)));
        EXPECT_TRUE(Drawn(x, y)) << what << ": inside at (" << x << ", " << y << ")";
      }
      for (double fraction : {1.2, 1.6}) {
        const int x =
            kCentreX + static_cast<int>(std::lround(fraction * kRadiusPixels * std::cos(angle)));
        const int y =
            kCentreY + static_cast<int>(std::lround(fraction * kRadiusPixels * std::sin(angle)));
        EXPECT_TRUE(PixelIs(x, y, {0, 0, 0, 255}, 0))
            << what << ": outside at (" << x << ", " << y << ")";
      }
    }
  }

  std::shared_ptr<FrameBufferObject> fbo_;
  std::shared_ptr<VolumeTexture> set_;
  std::shared_ptr<BasicVolumeTexture> volume_;
  std::shared_ptr<FixedView> view_;
  std::shared_ptr<ProxyWatchingRenderer> renderer_;
};

const char* const kMethodNames[] = {"", "MIP", "Unmodified", "Simple"};

}  // namespace

TEST_F(RayCastGLTest, EachMethodDrawsTheSilhouetteAndTheyDiffer) {
  ASSERT_EQ(renderer_->Shaders().size(), 4u);
  for (const auto& shader : renderer_->Shaders()) ASSERT_NE(shader, nullptr);
  EXPECT_EQ(renderer_->ChosenShader(), 3) << "\"Simple\" by default";
  std::vector<std::vector<ColorRGBA>> images;
  for (int method = 1; method <= 3; ++method) {
    renderer_->SetShader(method);
    Render();
    EXPECT_TRUE(SaveFrame(std::string("VolumeRenderer.") + kMethodNames[method] + ".png"));
    ExpectSilhouette(kMethodNames[method]);
    images.push_back(Window());
  }
  EXPECT_GT(Difference(images[0], images[1]), 1000);
  EXPECT_GT(Difference(images[1], images[2]), 1000);
  EXPECT_GT(Difference(images[0], images[2]), 1000);

  // Out-of-range methods are ignored: the last method's image again.
  for (int ignored : {4, -1}) {
    renderer_->SetShader(ignored);
    EXPECT_EQ(renderer_->ChosenShader(), 3) << ignored;
    Render();
    EXPECT_EQ(Difference(Window(), images[2]), 0) << ignored;
  }
}

TEST_F(RayCastGLTest, AThresholdAboveTheMaximumDrawsNothing) {
  for (int method = 1; method <= 3; ++method) {
    renderer_->SetShader(method);
    // The programs find no surface even over the block list recorded for the old threshold...
    volume_->scan_threshold = 1.5f;
    Render();
    EXPECT_FALSE(AnyPixelIs(0, 0, kWidth - 1, kHeight - 1, {255, 255, 255, 255}, 254))
        << kMethodNames[method];
    // ...and the rebuilt block list is empty.
    volume_->BuildBlockList();
    EXPECT_TRUE(volume_->BlockTree().IsEmpty());
    Render();
    EXPECT_FALSE(AnyPixelIs(0, 0, kWidth - 1, kHeight - 1, {255, 255, 255, 255}, 254));
    volume_->scan_threshold = 0.02f;
    volume_->BuildBlockList();
  }
}

TEST_F(RayCastGLTest, MaximumIntensityIsBrightestOnTheCentreLine) {
  renderer_->SetShader(VolumeRenderer::kMipSlot);
  Render();
  const int centre = Grey(kCentreX, kCentreY);
  EXPECT_GT(centre, 230) << "the ray through the centre meets the peak value 1";
  const int half = static_cast<int>(kRadiusPixels / 2);
  for (auto [dx, dy] :
       {std::pair{half, 0}, std::pair{-half, 0}, std::pair{0, half}, std::pair{0, -half}}) {
    EXPECT_LT(Grey(kCentreX + dx, kCentreY + dy), centre - 60) << dx << ", " << dy;
    EXPECT_GT(Grey(kCentreX + dx, kCentreY + dy), 60) << dx << ", " << dy;
  }
  EXPECT_NEAR(Grey(kCentreX - half, kCentreY), Grey(kCentreX + half, kCentreY), 12);
  EXPECT_NEAR(Grey(kCentreX, kCentreY - half), Grey(kCentreX, kCentreY + half), 12);
}

// The plane x >= 0.5 over the texture keeps the half of the sphere on the viewer's right.
TEST_F(RayCastGLTest, OneClipPlaneRemovesTheExpectedHalf) {
  renderer_->SetShader(VolumeRenderer::kGreySlot);
  view_->clip = glm::dvec4(1, 0, 0, -0.5);
  Render();
  EXPECT_TRUE(SaveFrame("VolumeRenderer.Clipped.png"));
  const int quarter = static_cast<int>(kRadiusPixels / 2);
  for (int dy : {-quarter, 0, quarter}) {
    EXPECT_TRUE(Drawn(kCentreX + quarter, kCentreY + dy)) << dy;
    EXPECT_TRUE(PixelIs(kCentreX - quarter, kCentreY + dy, {0, 0, 0, 255}, 0)) << dy;
  }
  view_->clip = glm::dvec4(-1, 0, 0, 0.5);
  Render();
  EXPECT_TRUE(Drawn(kCentreX - quarter, kCentreY));
  EXPECT_TRUE(PixelIs(kCentreX + quarter, kCentreY, {0, 0, 0, 255}, 0));
}

// While a button is held every pass runs at half size: the same sphere, in the same place, only
// coarser.
TEST_F(RayCastGLTest, TheReducedImageMatchesTheFullOneAtLowerResolution) {
  renderer_->SetShader(VolumeRenderer::kGreySlot);
  Render();
  const std::vector<ColorRGBA> full = Window();
  view_->level = 2;
  Render();
  EXPECT_TRUE(SaveFrame("VolumeRenderer.Reduced.png"));
  ExpectSilhouette("reduced");
  const std::vector<ColorRGBA> reduced = Window();
  int large = 0;
  for (std::size_t k = 0; k < full.size(); ++k)
    if (std::abs(full[k].r - reduced[k].r) > 40) ++large;
  EXPECT_LT(large, static_cast<int>(full.size()) / 20) << "only edge pixels differ much";
}

// The reduced pass writes its image in interleaved blocks and the compositing reads it back in
// order; the frame must be the one the plain reduced pass draws (without the gather program there
// is no interleaving), for each method (the jitter of "Simple" follows the image pixel too), from
// afar (the image's part fits one tile) and from near (the volume fills the view: blocks go to
// several tiles). The plain pass takes its position from the interpolated texture coordinate and
// the interleaved one computes it, so a surface crossing may move by a rounding step in a few
// pixels; a misplaced block or jitter changes hundreds.
TEST_F(RayCastGLTest, TheInterleavedReducedPassDrawsThePlainReducedImage) {
  view_->level = 2;
  const double distances[] = {kDistance, 40.0};
  const auto frame_of = [&](int method, double distance) {
    renderer_->SetShader(method);
    view_->distance = distance;
    Render();
    return AllPixels();
  };
  std::vector<std::vector<ColorRGBA>> interleaved;
  for (const double distance : distances)
    for (int method = 1; method <= 3; ++method) interleaved.push_back(frame_of(method, distance));
  DropGatherProgram();
  std::size_t index = 0;
  for (const double distance : distances)
    for (int method = 1; method <= 3; ++method) {
      const std::string what = std::string(kMethodNames[method]) + " from " +
                               std::to_string(static_cast<int>(distance)) + " mm";
      const std::vector<ColorRGBA> plain = frame_of(method, distance);
      EXPECT_GT(Difference(plain, std::vector<ColorRGBA>(plain.size(), {0, 0, 0, 255})), 1000)
          << what << " draws the sphere";
      const std::vector<ColorRGBA>& blocks = interleaved[index++];
      int differing = 0, largest = 0;
      for (std::size_t k = 0; k < plain.size(); ++k) {
        const int difference = Difference({plain[k]}, {blocks[k]});
        differing += difference > 0 ? 1 : 0;
        largest = std::max(largest, difference);
      }
      EXPECT_LE(differing, 10) << what;
      EXPECT_LE(largest, 24) << what;
    }
}

// What broke: the stretched reduced image filtered its last column and row with the texels past
// it, which still held the middle of the last full frame, so a held frame showed a faint strip of
// the sphere along the view's right and top edges (near the top right corner here). Expected now:
// those edges stay background, with the image written in interleaved blocks and without.
TEST_F(RayCastGLTest, AHeldFrameShowsNothingOfTheLastFullFrameAtItsEdges) {
  renderer_->SetShader(VolumeRenderer::kGreySlot);
  for (const bool interleaved : {true, false}) {
    if (!interleaved) DropGatherProgram();
    const std::string what = interleaved ? "interleaved" : "plain";
    view_->level = 1;
    Render();
    ASSERT_TRUE(Drawn(kCentreX, kCentreY)) << what;
    view_->level = 2;
    Render();
    EXPECT_TRUE(Drawn(kCentreX, kCentreY)) << what;
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y) drawn += Drawn(kWidth - 1, y) ? 1 : 0;
    for (int x = 0; x < kWidth; ++x) drawn += Drawn(x, 0) ? 1 : 0;
    EXPECT_EQ(drawn, 0) << what << ": pixels drawn on the right and top edges";
  }
}

// The slice attachment: a slice in front hides the volume, one behind shows around it, and a frame
// whose slices were not begun shows none (the attachment is cleared).
TEST_F(RayCastGLTest, SlicesAreCompositedAndClearedEachFrame) {
  renderer_->SetShader(VolumeRenderer::kGreySlot);
  auto draw_slice = [&](float depth) {
    VolumeRenderer::BeginSceneSlices(*fbo_, 1);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth / 2, kHeight);  // the left half of the view
    glClearColor(1, 0, 0, 1);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
    VolumeRenderer::EndSceneSlices();
  };
  const float centre_depth = static_cast<float>(kDistance) * VolumeRenderer::kDepthScale;
  const int quarter = static_cast<int>(kRadiusPixels / 2);
  RenderFrame([&] {
    draw_slice(centre_depth * 0.8f);
    renderer_->Render(volume_);
  });
  EXPECT_TRUE(PixelIs(kCentreX - quarter, kCentreY, {255, 0, 0, 255})) << "slice in front";
  EXPECT_TRUE(PixelIs(20, 20, {255, 0, 0, 255})) << "slice alone";
  EXPECT_FALSE(PixelIs(kCentreX + quarter, kCentreY, {255, 0, 0, 255})) << "no slice";
  EXPECT_TRUE(Drawn(kCentreX + quarter, kCentreY));

  // Maximum intensity is white over whatever lies behind it: the centre stays white on the left.
  renderer_->SetShader(VolumeRenderer::kMipSlot);
  RenderFrame([&] {
    draw_slice(centre_depth * 1.2f);
    renderer_->Render(volume_);
  });
  EXPECT_TRUE(PixelIs(20, 20, {255, 0, 0, 255})) << "slice alone";
  EXPECT_GT(PixelAt(kCentreX - 2, kCentreY).g, 200) << "the volume in front of the slice";

  Render();
  EXPECT_TRUE(PixelIs(20, 20, {0, 0, 0, 255}, 0)) << "last frame's slice is gone";
}

// Slices drawn while a button is held fill the lower-left part of their attachment, as the face
// images do; the ray pass must read each at the level it was drawn at, or the slice lands beside
// the volume. A slice over the left half, in front of the sphere, hides only its left side.
TEST_F(RayCastGLTest, SlicesLineUpWithTheVolumeWhateverLevelEachWasDrawnAt) {
  renderer_->SetShader(VolumeRenderer::kGreySlot);
  const float in_front = 0.8f * static_cast<float>(kDistance) * VolumeRenderer::kDepthScale;
  const int quarter = static_cast<int>(kRadiusPixels / 2);
  const ColorRGBA red{255, 0, 0, 255}, black{0, 0, 0, 255};
  struct Levels {
    int32_t slices, render;
  };
  for (const Levels levels : {Levels{1, 1}, Levels{2, 2}, Levels{1, 2}, Levels{2, 1}}) {
    const std::string what = "slices at " + std::to_string(levels.slices) + ", render at " +
                             std::to_string(levels.render);
    view_->level = levels.render;
    RenderFrame([&] {
      DrawLeftHalfSlice(levels.slices, in_front);
      renderer_->Render(volume_);
    });
    EXPECT_TRUE(PixelIs(kWidth / 4, kHeight / 4, red)) << what << ": slice alone";
    EXPECT_TRUE(PixelIs(kWidth / 4, 3 * kHeight / 4, red)) << what << ": slice alone";
    EXPECT_TRUE(PixelIs(3 * kWidth / 4, kHeight / 4, black, 0)) << what << ": nothing";
    EXPECT_TRUE(PixelIs(kCentreX - quarter, kCentreY, red)) << what << ": slice in front";
    EXPECT_TRUE(Drawn(kCentreX + quarter, kCentreY)) << what << ": volume";
    EXPECT_FALSE(PixelIs(kCentreX + quarter, kCentreY, red)) << what << ": volume";

    // The next frame at that level draws no slices: none of these show.
    Render();
    EXPECT_TRUE(PixelIs(kWidth / 4, kHeight / 4, black, 0)) << what << ": last frame's slice";
    EXPECT_FALSE(PixelIs(kCentreX - quarter, kCentreY, red)) << what << ": last frame's slice";
  }
}

// The face passes draw only the faces no two blocks share when that gives every ray the same ends:
// the near and far planes clamp and the eye is outside the volume. The frame is then the one the
// whole block list draws, from afar and with the eye so close to the volume's face that the near
// plane cuts it. Without clamping, or with the eye inside the volume, the whole list stays: its
// inner faces in front of the eye give the rays their start (with the outer faces alone, all
// behind the eye, nothing would be drawn).
TEST_F(RayCastGLTest, OuterFacesAloneWhereTheyGiveTheSameFrame) {
  view_->depth_clamp = true;
  // The volume's face is at 16 mm from its centre; the near plane at 0.25 mm from the eye.
  for (const double distance : {kDistance, 16.2}) {
    view_->distance = distance;
    renderer_->whole_list = true;
    Render();
    const std::vector<ColorRGBA> whole = AllPixels();
    EXPECT_TRUE(Drawn(kCentreX, kCentreY)) << distance;
    renderer_->whole_list = false;
    Render();
    EXPECT_TRUE(renderer_->outer_faces) << distance;
    EXPECT_EQ(Difference(whole, AllPixels()), 0) << distance;
  }

  view_->distance = kDistance;
  view_->depth_clamp = false;
  Render();
  EXPECT_FALSE(renderer_->outer_faces) << "the near plane may cut the blocks";

  view_->depth_clamp = true;
  view_->distance = 0;  // the eye at the sphere's centre
  Render();
  EXPECT_FALSE(renderer_->outer_faces) << "eye inside";
  EXPECT_TRUE(Drawn(kCentreX, kCentreY)) << "the rays start at inner faces in front of the eye";
}

// A frame without slices keeps every pass to the part of the window the volume covers; it must be
// the frame drawn over the whole window (slices begun, nothing drawn into them), for each method,
// level and layout, also right after a nearer frame left a larger image in every attachment.
TEST_F(RayCastGLTest, AFrameWithoutSlicesIsTheFrameOverTheWholeWindow) {
  const auto nearer_frame = [&] {
    view_->distance = 40.0;
    Render();
    view_->distance = kDistance;
  };
  for (const bool interleaved : {true, false}) {
    if (!interleaved) DropGatherProgram();
    for (int method = 1; method <= 3; ++method)
      for (const int32_t level : {1, 2}) {
        const std::string what = std::string(kMethodNames[method]) + " at level " +
                                 std::to_string(level) + (interleaved ? ", interleaved" : "");
        renderer_->SetShader(method);
        view_->level = level;
        nearer_frame();
        RenderFrame([&] {
          VolumeRenderer::BeginSceneSlices(*fbo_, level);
          VolumeRenderer::EndSceneSlices();
          renderer_->Render(volume_);
        });
        const std::vector<ColorRGBA> whole = AllPixels();
        ASSERT_TRUE(Drawn(kCentreX, kCentreY)) << what;
        nearer_frame();
        Render();
        EXPECT_EQ(Difference(whole, AllPixels()), 0) << what;
      }
  }
}

// The compositing keeps to the caller's scissor box, as the 3D view's rectangle needs.
TEST_F(RayCastGLTest, TheCompositingKeepsToTheCallersScissorBox) {
  for (const int32_t level : {1, 2}) {
    view_->level = level;
    RenderFrame([&] {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, kCentreX, kHeight);
      renderer_->Render(volume_);
      glDisable(GL_SCISSOR_TEST);
    });
    const int quarter = static_cast<int>(kRadiusPixels / 2);
    EXPECT_TRUE(Drawn(kCentreX - quarter, kCentreY)) << level;
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = kCentreX; x < kWidth; ++x) drawn += Drawn(x, y) ? 1 : 0;
    EXPECT_EQ(drawn, 0) << level << ": pixels drawn right of the box";
  }
}
