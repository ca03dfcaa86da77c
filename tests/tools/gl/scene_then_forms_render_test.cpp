// What the scene's drawing leaves to the forms drawn after it in the same frame: the model-view
// matrix and the viewport it found, so that a form lands where it is placed.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "gui/Control.h"
#include "tools/gl/AreaFiveScene.h"

namespace {

constexpr ColorRGBA kMagenta{255, 0, 255, 255};

// A plain filled rectangle, the simplest form to find in the frame.
class Swatch : public Control {
 public:
  using Control::Control;
  void OnDraw() override { FillRect(kMagenta); }
};

class SceneThenForms : public AreaFiveScene {};

TEST_F(SceneThenForms, AFormDrawnAfterThePannedSceneSitsWhereItIsPlaced) {
  // The 2D view's pan stayed on the model-view matrix after the scene, and forms drawn next were
  // moved by it; now the scene hands the matrix and viewport back as it found them.
  ASSERT_TRUE(Settings().Enabled2D);
  ASSERT_TRUE(Settings().Enabled3D);
  ASSERT_TRUE(Settings().TranslateX2D != 0 || Settings().TranslateY2D != 0)
      << "the saved scene must be panned for the check to mean anything";
  Swatch swatch(nullptr, "Swatch", 150, 10, 20, 20);  // top 150, left 10

  std::array<double, 16> modelview{};
  std::array<GLint, 4> viewport{};
  dazo_->OnUpdate();
  RenderFrame([&] {
    GLTaskQueue::Shared().RunAll();
    dazo_->OnDraw();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    swatch.Render();
  });
  KeepFrame();

  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0 : 0.0) << "element " << i;
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, kWidth, kHeight}));
  EXPECT_TRUE(PixelIs(20, 160, kMagenta)) << "the swatch's centre";
  EXPECT_TRUE(PixelIs(11, 151, kMagenta));
  EXPECT_TRUE(PixelIs(28, 168, kMagenta));
}

}  // namespace
