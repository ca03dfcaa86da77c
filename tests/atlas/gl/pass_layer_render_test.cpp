// A pass layer draws its pass again only when its key changes. The key holds the GL settings a
// pass takes from its caller; it leaves out the colour earlier drawing left current, which every
// model pass sets for itself before each model: with it, a hover that drew the highlighted
// structure last left a different colour every other frame, and the picture was never kept.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>
#include <utility>
#include <vector>

#include "atlas/ObjectState.h"
#include "atlasviews/PassLayer.h"
#include "atlasviews/ViewPicture.h"
#include "support/GLTestFixture.h"

namespace {

class PassLayerRender : public GLTestFixture {
 protected:
  // One structure the passes draw, found in `area` (window coordinates, y up).
  ObjectState structure{1};
  std::vector<StateLook> looks{StateLook{&structure, {}}};
  static StateArea AreaOf(WindowBox area) {
    return [area](const ObjectState&, WindowBox& box) {
      box = area;
      return true;
    };
  }
};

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
        layer.Draw(key, looks, AreaOf({0, 0, kWidth, kHeight}), [] {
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

// A layer is laid over the window only where its structures can lie, the rest of the layer being
// transparent: laying the whole of a window-sized layer over each frame was the dearest step of a
// frame with forms over an empty case. The part laid over lands on its own pixels.
TEST_F(PassLayerRender, OnlyThePartItsStructuresCanTouchIsLaidOverTheWindow) {
  PassLayer layer;
  // The red square spans x 20..59 and y 20..59 (y down): 180..219 up from the bottom.
  const WindowBox around_square{10, 170, 60, 60};
  RenderFrame(
      [&] {
        ViewPictureKey key;
        AddCurrentGLState(key);
        layer.Draw(key, looks, AreaOf(around_square), [] {
          glColor4ub(255, 0, 0, 255);
          glRecti(20, 20, 60, 60);
        });
      },
      {0, 0, 255, 255});
  for (const auto& [x, y] : {std::pair{20, 20}, {59, 20}, {20, 59}, {59, 59}, {40, 40}})
    EXPECT_TRUE(PixelIs(x, y, {255, 0, 0, 255})) << x << ", " << y;
  for (const auto& [x, y] : {std::pair{19, 40}, {60, 40}, {40, 19}, {40, 60}, {200, 200}})
    EXPECT_TRUE(PixelIs(x, y, {0, 0, 255, 255})) << x << ", " << y;
}

}  // namespace
