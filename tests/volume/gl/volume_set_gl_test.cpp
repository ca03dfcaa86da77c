// The scene volume set on the graphics card: a volume added from a worker thread (no context) is
// uploaded by the next update on the GL thread; the set's slice and 3D draws show its volumes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "gui/GLNesting.h"
#include "gui/log_tail.h"
#include "phantoms/Phantoms.h"
#include "support/VolumeGraphicsFixture.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeTexture.h"

namespace {

class VolumeSetGLTest : public VolumeGraphicsFixture {};

std::shared_ptr<BasicVolumeTexture> WhiteCube(int side) {
  const phantoms::PhantomVolume cube = phantoms::Constant(side, side, side, 1.0f);
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {side, side, side};
  volume->spacing = {1, 1, 1};
  volume->voxels = cube.voxels;
  return volume;
}

}  // namespace

TEST_F(VolumeSetGLTest, AVolumeAddedFromAThreadIsUploadedOnTheNextUpdate) {
  auto set = VolumeTexture::Create();
  auto volume = WhiteCube(8);
  std::thread worker([&] { set->AddVolume(volume); });
  worker.join();
  EXPECT_FALSE(volume->IsUploaded()) << "the worker has no context";
  EXPECT_FALSE(set->IsUploaded());

  LogTail log;
  set->Update();
  EXPECT_TRUE(volume->IsUploaded());
  EXPECT_TRUE(UsingVolume());
  EXPECT_TRUE(log.Contains("Using Volume: 1")) << log.Text();

  // Its axial slice through the set: white at alpha 127 over black.
  const SliceRect rect{0, 1, 0, 1, 40, 40, 200, 200};
  RenderFrame([&] { set->DrawAxial(0.5, 0.5, rect); });
  EXPECT_TRUE(PixelIs(120, 120, {127, 127, 127, 255}, 3));
  EXPECT_TRUE(PixelIs(20, 20, {0, 0, 0, 255})) << "outside the quad";
  set->HideVolumes(false);
  RenderFrame([&] { set->DrawAxial(0.5, 0.5, rect); });
  EXPECT_TRUE(PixelIs(120, 120, {0, 0, 0, 255})) << "a hidden volume draws nothing";
  RenderFrame([&] { set->DrawAxial(0.5, 0.5, rect, volume); });
  EXPECT_TRUE(PixelIs(120, 120, {127, 127, 127, 255}, 3)) << "unless it is the one asked for";
  EXPECT_TRUE(volume->hidden) << "and it stays hidden afterwards";
}

// Two volumes drawn as view-aligned slices in one pass through the grey-volume program (the
// proxy box is twice the volume; the program drops what lies outside): the cubes show at the
// centre, the background stays, and the slices are not rebuilt while the view stays.
TEST_F(VolumeSetGLTest, ViewAlignedSlicesOfSeveralVolumes) {
  TheShaderList() = std::make_shared<ShaderManager>();
  ASSERT_TRUE(TheShaderList()->LoadProgramDefinitions());
  ASSERT_TRUE(ShaderManager::CompileAll(TheShaderList()));
  BasicVolumeTexture::FillShaderSlots();
  auto set = VolumeTexture::Create();
  set->AddVolume(WhiteCube(8));
  set->AddVolume(WhiteCube(8));
  set->ShowVolumes();
  auto draw = [&] {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    GL::PushMatrix();
    glLoadIdentity();
    glTranslated(-4, -4, -40);
    set->Draw3D(1.0, 0.5);
    GL::PopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  };
  RenderFrame(draw);
  const ColorRGBA centre = PixelAt(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 100) << "the stacked half-opaque slices of two white cubes";
  EXPECT_TRUE(PixelIs(5, 5, {0, 0, 0, 255})) << "outside the cubes";
  const glm::vec4* before = set->SliceVertices().data();
  const std::size_t count = set->SliceVertices().size();
  RenderFrame(draw);
  EXPECT_EQ(set->SliceVertices().data(), before) << "same view: not rebuilt";
  EXPECT_EQ(set->SliceVertices().size(), count);
  BasicVolumeTexture::ShaderSlots().clear();
  TheShaderList().reset();
}
