// A pass layer draws its pass again only when its key changes. The key holds the GL settings a
// pass takes from its caller; it leaves out the colour earlier drawing left current, which every
// model pass sets for itself before each model: with it, a hover that drew the highlighted
// structure last left a different colour every other frame, and the picture was never kept.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>

#include "atlasviews/PassLayer.h"
#include "atlasviews/ViewPicture.h"
#include "support/GLTestFixture.h"

namespace {

class PassLayerRender : public GLTestFixture {};

TEST_F(PassLayerRender, OnlySettingsThePassTakesFromItsCallerDrawItAgain) {
  const struct {
    const char* change;
    std::function<void()> apply;  // before the key is taken
    bool drawn_again;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a colour left current", [] { glColor4f(0.1f, 0.7f, 0.3f, 1); }, false},
      {"the line width", [] { glLineWidth(3); }, true},
      {"the model-view matrix", [] { glTranslated(1, 0, 0); }, true},
  };
  for (const auto& c : cases) {
    PassLayer layer;
    const auto frame = [&](const std::function<void()>& before_key) {
      RenderFrame([&] {
        glColor4f(1, 1, 1, 1);
        before_key();
        ViewPictureKey key;
        AddCurrentGLState(key);
        layer.Draw(key, {}, [](const ObjectState&, WindowBox&) { return false; }, [] {
          glColor4ub(255, 0, 0, 255);
          glRecti(20, 20, 60, 60);
        });
        glLineWidth(1);
      });
    };
    frame([] {});
    frame(c.apply);
    EXPECT_EQ(layer.PassesDrawn(), c.drawn_again ? 2 : 1) << c.change;
    EXPECT_TRUE(PixelIs(40, 40, {255, 0, 0, 255})) << c.change;
  }
}

}  // namespace
