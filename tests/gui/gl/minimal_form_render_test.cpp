// Docked forms as drawn: the tab hangs on the side away from the window edge.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Control.h"
#include "gui/MinimalForm.h"
#include "gui/ScopedMonoFonts.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace minimal_form_render_test {

namespace {

constexpr ColorRGBA kBackground{200, 200, 200, 255};

class MinimalFormRender : public GLTestFixture {};

// Whether the pixel is the light background (the docked look is dark).
bool IsBackground(const ColorRGBA& p) { return p.r > 180 && p.g > 180 && p.b > 180; }

TEST_F(MinimalFormRender, TabHangsOnTheSideAwayFromTheEdge) {
  // A 100 x 60 form at (60, 10) snaps to its edge; its tab is the auto-hide box's size + 4 deep.
  // The points lie in the tab's corner beside the box (clear of the caption), and just outside
  // the form's other sides that are in the window.
  struct Case {
    int32_t side;
    int tabX, tabY;
    int noTabX[2], noTabY[2];
  };
  const Case cases[] = {
      {kDockTop, 12, 68, {116, 116}, {5, 50}},         // form x 10..110, y 0..60
      {kDockLeft, 108, 62, {5, 5}, {54, 126}},         // form x 0..100, y 60..120
      {kDockRight, 212, 62, {225, 300}, {54, 126}},    // form x 220..320, y 60..120
      {kDockBottom, 12, 172, {116, 116}, {190, 230}},  // form x 10..110, y 180..240
  };
  ScopedMonoFonts font;
  for (const Case& c : cases) {
    Control root(nullptr, "root", 0, 0, kWidth, kHeight);
    ScopedGuiState state(&root, kWidth, kHeight);
    auto form = std::make_unique<MinimalForm>(&root, "Docked", 60, 10, 100, 60);
    form->SetText("Dock");
    form->Show();
    form->SetDockSide(false, c.side);
    form->Update();
    RenderFrame([&] { root.Render(); }, kBackground);
    EXPECT_FALSE(IsBackground(PixelAt(c.tabX, c.tabY))) << "side " << c.side << ": the tab";
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(IsBackground(PixelAt(c.noTabX[i], c.noTabY[i])))
          << "side " << c.side << ": no tab at " << c.noTabX[i] << ", " << c.noTabY[i];
    }
  }
}

}  // namespace

}  // namespace minimal_form_render_test
