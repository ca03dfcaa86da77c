// The mass effect in the model program on llvmpipe: a model's pixels move once the displacement
// uniforms are set, where the CPU reference says its corners go.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "atlasviews/Displacement.h"
#include "support/GLTestFixture.h"
#include "volume/ShaderManager.h"

namespace {

class DisplacementRenderTest : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    list = std::make_shared<ShaderManager>();
    ASSERT_TRUE(list->LoadProgramDefinitions());
    auto entry = ShaderManager::Find(list, "Solid Unlighted");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(ShaderManager::CompileEntry(list, *entry));
    shader = entry->shader;
  }
  void TearDown() override {
    glUseProgram(0);
    if (shader) UnregisterShader(shader);
    GLTestFixture::TearDown();
  }
  // The square model 100..140 x 100..140 (window pixels) in white, through the program.
  void DrawModel(const DisplacementUniforms& uniforms) {
    RenderFrame([&] {
      shader->Use();
      const float one = 1, midline = -1e6f;
      for (const char* name : {"Opacity", "LeftOpacity", "RightOpacity"})
        shader->SetUniform1f(name, &one);
      shader->SetUniform1f("Midline", &midline);
      shader->SetUniform1i("ShowLeftSide", 1);
      shader->SetUniform1i("ShowRightSide", 1);
      shader->SetUniform1i("Highlight", 0);
      SetDisplacementUniforms(*shader, uniforms);
      glColor4ub(255, 255, 255, 255);
      glBegin(GL_QUADS);
      for (const glm::dvec3& v : kCorners) glVertex3d(v.x, v.y, v.z);
      glEnd();
      glUseProgram(0);
    });
  }

  static constexpr glm::dvec3 kCorners[4] = {
      {100, 100, 0}, {140, 100, 0}, {140, 140, 0}, {100, 140, 0}};
  std::shared_ptr<ShaderManager> list;
  std::shared_ptr<Shader> shader;
};

TEST_F(DisplacementRenderTest, TheModelMovesAwayFromThePickedPosition) {
  DisplacementUniforms uniforms;
  uniforms.position = {170, 120, 0};
  uniforms.volumeSize = {320, 240, 100};
  uniforms.mass = 0;
  uniforms.infil = 0.1768f;
  DrawModel(uniforms);  // no mass: nothing moves
  constexpr ColorRGBA kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
  EXPECT_TRUE(PixelIs(136, 120, kWhite));
  EXPECT_TRUE(PixelIs(95, 120, kBlack));

  uniforms.mass = 1;
  DrawModel(uniforms);
  // Where the CPU reference puts the corners: the right edge moves further than the left one.
  const glm::dvec3 p(uniforms.position), s(uniforms.volumeSize);
  const glm::dvec3 rightTop = DisplacedVertex(kCorners[1], p, s, 1, uniforms.infil);
  const glm::dvec3 leftTop = DisplacedVertex(kCorners[0], p, s, 1, uniforms.infil);
  ASSERT_LT(rightTop.x, 133);
  ASSERT_LT(leftTop.x, 97);
  EXPECT_TRUE(PixelIs(136, 120, kBlack)) << "the right part left its place";
  EXPECT_TRUE(PixelIs(static_cast<int>(rightTop.x) + 3, 120, kBlack));
  EXPECT_TRUE(PixelIs(static_cast<int>(rightTop.x) - 3, 120, kWhite));
  EXPECT_TRUE(PixelIs(static_cast<int>(leftTop.x) + 3, 120, kWhite)) << "the left edge moved out";
  EXPECT_TRUE(PixelIs(static_cast<int>(leftTop.x) - 3, 120, kBlack));
  EXPECT_TRUE(SaveFrame("displacement.png"));
}

}  // namespace
