// The draw pass of the control tree, read back from the frame.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gui/Control.h"
#include "gui/GLNesting.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace control_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr ColorRGBA kRed{200, 0, 0, 255};
constexpr ColorRGBA kGreen{0, 200, 0, 255};
constexpr ColorRGBA kYellow{220, 220, 0, 255};

// A control that fills its rectangle with one colour.
class Swatch : public Control {
 public:
  Swatch(const std::string& name, int top, int left, int width, int height, ColorRGBA color)
      : Control(nullptr, name, top, left, width, height), color_(color) {}
  void OnDraw() override { FillRect(color_); }

 private:
  ColorRGBA color_;
};

// Two overlapping bordered controls, each holding a fill inset by 3 pixels, and a clipping panel
// whose child sticks out of it:
//   back  (40, 40) 120 x 80, red fill         front (100, 80) 120 x 80, green fill, in front
//   panel (20, 170) 60 x 40, clips; its child spans window x 50..130, y 180..200, yellow
struct Scene {
  Scene() {
    root.AddChild(&front);
    root.AddChild(&back);
    root.AddChild(&panel);
    back.AddChild(&backFill);
    front.AddChild(&frontFill);
    panel.AddChild(&overflow);
    back.SetBorder(true);
    front.SetBorder(true);
    panel.SetClip(true);
  }
  Control root{nullptr, "root", 0, 0, GLTestFixture::kWidth, GLTestFixture::kHeight};
  Control back{nullptr, "back", 40, 40, 120, 80};
  Control front{nullptr, "front", 80, 100, 120, 80};
  Control panel{nullptr, "panel", 170, 20, 60, 40};
  Swatch backFill{"backFill", 3, 3, 114, 74, kRed};
  Swatch frontFill{"frontFill", 3, 3, 114, 74, kGreen};
  Swatch overflow{"overflow", 10, 30, 80, 20, kYellow};
};

class ControlRender : public GLTestFixture {};

}  // namespace

TEST_F(ControlRender, BordersFrontToBackOrderAndClipping) {
  struct Case {
    const char* hovered;
    ColorRGBA frontBorder;
  } cases[] = {{"front", DefaultHoverColor}, {"none", DefaultBorderColor}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hovered);
    Scene s;
    ScopedGuiState state(&s.root, kWidth, kHeight);
    if (std::string(k.hovered) == "front") SetHoverControl(&s.front);
    RenderFrame([&] { s.root.Render(); }, kBackground);

    // The back control's border in the default border colour (the line may fall on either
    // pixel row or column next to the edge).
    EXPECT_TRUE(AnyPixelIs(60, 39, 60, 41, DefaultBorderColor)) << "top edge";
    EXPECT_TRUE(AnyPixelIs(40, 60, 42, 60, DefaultBorderColor)) << "left edge";
    EXPECT_TRUE(AnyPixelIs(159, 60, 161, 60, DefaultBorderColor)) << "right edge";
    EXPECT_TRUE(PixelIs(60, 60, kRed));
    // The front control's border, also where it crosses the back control's fill.
    EXPECT_TRUE(AnyPixelIs(200, 79, 200, 81, k.frontBorder)) << "top edge";
    EXPECT_TRUE(AnyPixelIs(100, 100, 102, 100, k.frontBorder)) << "left edge over the back fill";
    // The front control covers the back one: its fill over the back's fill and bottom border.
    EXPECT_TRUE(PixelIs(130, 100, kGreen));
    EXPECT_TRUE(PixelIs(130, 119, kGreen));
    EXPECT_TRUE(PixelIs(150, 118, kGreen));
    // The clipped child shows inside its panel only; the overflow shows the background.
    EXPECT_TRUE(PixelIs(65, 190, kYellow));
    EXPECT_TRUE(PixelIs(100, 190, kBackground));
    EXPECT_TRUE(PixelIs(125, 195, kBackground));
  }
}

TEST_F(ControlRender, ClickingTheBackControlBringsItToTheFront) {
  Scene s;
  ScopedGuiState state(&s.root, kWidth, kHeight);
  MouseEventArgs click;
  click.x = 60;
  click.y = 60;
  click.kind = MouseEventKind::LeftRelease;
  s.back.DispatchMouse(click);
  RenderFrame([&] { s.root.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(130, 100, kRed)) << "the back control now covers the front one";
}

TEST_F(ControlRender, ColoursTakeTheirAlphaFromTheGuiOpacity) {
  struct Case {
    uint8_t colourAlpha, guiAlpha;
    ColorRGBA expected;
  } cases[] = {
      {0, 255, {200, 0, 0, 255}},  // the colour's own alpha is ignored
      {255, 128, {100, 0, 0, 255}},
      {255, 0, {0, 0, 0, 255}},
  };
  for (const Case& k : cases) {
    Control root(nullptr, "root", 0, 0, kWidth, kHeight);
    Swatch swatch("swatch", 10, 10, 50, 50, {200, 0, 0, k.colourAlpha});
    root.AddChild(&swatch);
    ScopedGuiState state(&root, kWidth, kHeight);
    Toolkit().Window.GuiAlpha = k.guiAlpha;
    RenderFrame([&] { root.Render(); }, kBackground);
    EXPECT_TRUE(PixelIs(30, 30, k.expected)) << "colour alpha " << int(k.colourAlpha) << ", GUI alpha "
                                             << int(k.guiAlpha);
  }
}

TEST_F(ControlRender, ScissorBoxesReplaceEachOtherInsteadOfNesting) {
  // The inner clipping control reaches beyond its clipping parent: its own box replaces the
  // parent's, so its content outside the parent still shows.
  Control root(nullptr, "root", 0, 0, kWidth, kHeight);
  Control outer(nullptr, "outer", 20, 20, 50, 50);
  Control inner(nullptr, "inner", 10, 30, 60, 20);  // window x 50..110
  Swatch content("content", 0, 0, 200, 20, kYellow);
  root.AddChild(&outer);
  outer.AddChild(&inner);
  inner.AddChild(&content);
  outer.SetClip(true);
  inner.SetClip(true);
  ScopedGuiState state(&root, kWidth, kHeight);
  RenderFrame([&] { root.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(60, 40, kYellow));
  EXPECT_TRUE(PixelIs(100, 40, kYellow)) << "outside the outer box, inside the inner one";
  EXPECT_TRUE(PixelIs(115, 40, kBackground)) << "outside the inner box";
}

TEST_F(ControlRender, AScissorGuardPushesOnceAndThePopRestoresTheState) {
  RenderFrame([&] {
    bool pushed = false;
    PushScissor(10, 10, 20, 20, pushed);
    PushScissor(50, 50, 20, 20, pushed);  // the guard says pushed: nothing happens
    EXPECT_EQ(Toolkit().Nesting.Attrib, 1);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    PopScissor(pushed);
    EXPECT_FALSE(pushed);
    PopScissor(pushed);  // nothing pushed: nothing popped
    EXPECT_EQ(Toolkit().Nesting.Attrib, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  });
}

TEST_F(ControlRender, TextureEnablingNestsThroughItsCounter) {
  RenderFrame([&] {
    GL::EnableTexture2D();
    GL::EnableTexture2D();
    GL::DisableTexture2D();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "the outer caller still needs it";
    GL::DisableTexture2D();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  });
}

TEST_F(ControlRender, AFrameWithADueTooltipLeavesTheNestingBalanced) {
  platform::ScopedFakeClock clock(0);
  Scene s;
  ScopedGuiState state(&s.root, kWidth, kHeight);
  s.frontFill.SetTooltip("Fills the front control.");
  SetHoverControl(&s.frontFill);
  clock.Set(2000);
  RenderFrame([&] { s.root.Render(); }, kBackground);  // the fixture checks the counters
  EXPECT_TRUE(PixelIs(130, 100, kGreen));
}

}  // namespace control_render_test
