// Forms, menus and the message box drawn and read back: the frame pictures at their places, the
// caption, an open menu above a form with its highlighted row, and the message box centred. The
// last test keeps a screenshot of a whole scene as forms_scene.png next to the test output.
#include <gtest/gtest.h>

#include <string>

#include "gui/Form.h"
#include "gui/Menu.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace form_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};
// Opaque texels of the frame pictures (the edge picture is all this colour).
constexpr ColorRGBA kEdge{0x60, 0x76, 0xb0, 255};
constexpr ColorRGBA kTitleRow10{0x49, 0x5b, 0x92, 255};
constexpr ColorRGBA kBadgeDark{0x35, 0x41, 0x6d, 255};   // corner picture, column 14, row 10
constexpr ColorRGBA kBadgeLight{0x98, 0xae, 0xee, 255};  // corner picture, column 12, row 10
// The body texel (28, 34, 52) at alpha 230, premultiplied, then blended over black.
constexpr ColorRGBA kBodyOverBlack{23, 28, 42, 255};

constexpr int kTop = 30;
constexpr int kLeft = 40;
constexpr int kW = 200;
constexpr int kH = 150;

class FormRender : public GLTestFixture {
 protected:
  ScopedMonoFonts font_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

TEST_F(FormRender, FramePicturesSitAtTheirPlacesAroundTheForm) {
  Form form(&root_, "LightingForm", kTop, kLeft, kW, kH, false);
  form.SetText("Lighting");
  form.Show();
  RenderFrame([&] { root_.Render(); }, kBackground);

  const auto at = [&](int x, int y) { return std::make_pair(kLeft + x, kTop + y); };
  struct Spot {
    const char* what;
    int x, y;
    ColorRGBA color;
    int tolerance;
  };
  const Spot spots[] = {
      {"transparent corner of the title", 0, 0, kBackground, 2},
      {"left title corner", 14, 10, kBadgeDark, 2},
      {"left title corner", 12, 10, kBadgeLight, 2},
      {"right title corner, mirrored", kW - 32 + (31 - 14), 10, kBadgeDark, 2},
      {"right title corner, mirrored", kW - 32 + (31 - 12), 10, kBadgeLight, 2},
      {"title middle, stretched", kW / 2, 10, kTitleRow10, 2},
      {"left edge", 1, 75, kEdge, 2},
      {"right edge", kW - 2, 75, kEdge, 2},
      {"bottom edge", kW / 2, kH - 2, kEdge, 2},
      {"bottom-left corner", 1, kH - 22, kEdge, 2},
      {"bottom-right corner, mirrored", kW - 2, kH - 22, kEdge, 2},
      {"transparent bottom-left tip", 0, kH - 1, kBackground, 2},
      {"body", kW / 2, 75, kBodyOverBlack, 3},
      {"body below the corners", kW / 2, kH - 10, kBodyOverBlack, 3},
      {"outside", kW + 5, 75, kBackground, 0},
  };
  for (const Spot& spot : spots) {
    const auto p = at(spot.x, spot.y);
    EXPECT_TRUE(PixelIs(p.first, p.second, spot.color, spot.tolerance)) << spot.what;
  }
  // The caption starts at (55, 6).
  EXPECT_TRUE(AnyPixelIs(kLeft + 55, kTop + 6, kLeft + 55 + 8 * 8, kTop + 24, kWhite, 10)) << "caption";
  EXPECT_FALSE(AnyPixelIs(kLeft + 33, kTop + 6, kLeft + 52, kTop + 24, kWhite, 10)) << "nothing before it";
}

TEST_F(FormRender, AResizedFormRebuildsItsFrame) {
  Form form(&root_, "F", kTop, kLeft, kW, kH, true);
  form.Show();
  form.Layout(10, 10);
  RenderFrame([&] { root_.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(kLeft + kW - 2, kTop + 75, kEdge));
  form.SetWidth(kW - 60);
  form.Layout(10, 10);
  RenderFrame([&] { root_.Render(); }, kBackground);
  EXPECT_TRUE(PixelIs(kLeft + kW - 62, kTop + 75, kEdge)) << "the right edge moved in";
  EXPECT_TRUE(PixelIs(kLeft + kW - 2, kTop + 75, kBackground));
  // The close box sits at the right, inside the margin.
  PictureButton* close = form.CloseBox();
  EXPECT_EQ(close->GetLeft(), kW - 60 - 10 - 36);
}

// The frame is kept in a display list: a change of the GUI opacity must reach its filled body and
// edges as well as its textured pictures.
TEST_F(FormRender, TheFrameFollowsTheGuiOpacity) {
  Form form(&root_, "F", kTop, kLeft, kW, kH, false);
  form.Show();
  struct Case {
    uint8_t gui_alpha;
    ColorRGBA body, edge;
  };
  const Case cases[] = {
      {255, kBodyOverBlack, kEdge},
      {128, {11, 14, 21, 255}, {48, 59, 88, 255}},  // half the opacity: about half the light
      {255, kBodyOverBlack, kEdge},
  };
  for (const Case& c : cases) {
    Toolkit().Window.GuiAlpha = c.gui_alpha;
    RenderFrame([&] { root_.Render(); }, kBackground);
    EXPECT_TRUE(PixelIs(kLeft + kW / 2, kTop + 75, c.body, 2)) << "body, GUI alpha " << int(c.gui_alpha);
    EXPECT_TRUE(PixelIs(kLeft + 1, kTop + 75, c.edge, 2)) << "edge, GUI alpha " << int(c.gui_alpha);
    EXPECT_TRUE(PixelIs(kLeft + 14, kTop + 10, c.gui_alpha == 255 ? kBadgeDark : ColorRGBA{27, 33, 55, 255}, 3))
        << "title corner, GUI alpha " << int(c.gui_alpha);
  }
}

TEST_F(FormRender, AnOpenMenuIsDrawnAboveTheFormWithItsRowHighlighted) {
  Form form(&root_, "F", kTop, kLeft, kW, kH, false);
  form.Show();
  Menu menu(nullptr, "Menu");
  menu.AddCallbackItem("First", nullptr);
  menu.AddCallbackItem("Second", nullptr);
  menu.AddCallbackItem("Third", nullptr);
  menu.OpenAtPoint(nullptr, kLeft + 20, kTop + 5, &form);  // over the title bar
  ScriptedInput input;
  input.MoveTo(kLeft + 30, kTop + 5 + 2 * 18 + 8);  // third row
  ASSERT_EQ(menu.HighlightedItem(), 2);
  RenderFrame([&] {
    root_.Render();
    menu.OnDraw();  // the document draws the capture control last
  }, kBackground);

  const int x0 = kLeft + 20;
  const int y0 = kTop + 5;
  // The outline is the hover colour while the open menu is the hover control.
  EXPECT_TRUE(AnyPixelIs(x0, y0 + 20, x0 + 2, y0 + 20, DefaultHoverColor)) << "outline over the title bar";
  EXPECT_TRUE(AnyPixelIs(x0 + 2, y0 + 2, x0 + 50, y0 + 2 + 18, kWhite, 10)) << "first row in white";
  EXPECT_TRUE(AnyPixelIs(x0 + 2, y0 + 2 + 36, x0 + 50, y0 + 2 + 54, DefaultHoverColor, 10)) << "third row";
  EXPECT_FALSE(AnyPixelIs(x0 + 2, y0 + 2 + 36, x0 + 50, y0 + 2 + 54, kWhite, 10)) << "third row not white";
  // The menu's background (alpha 230) lets a little of the title bar through.
  const int bx = x0 + menu.GetWidth() - 5;
  EXPECT_TRUE(PixelIs(bx, y0 + 10, kBodyOverBlack, 15)) << "background over the title";
  const ColorRGBA title = PixelAt(bx, y0 + 10);
  RenderFrame([&] { root_.Render(); }, kBackground);
  EXPECT_FALSE(PixelIs(bx, y0 + 10, title, 15)) << "the title bar alone looks different";
}

TEST_F(FormRender, TheMessageBoxIsCentredAndKeptAsAScreenshot) {
  Form form(&root_, "LightingForm", 5, 5, 180, 60, true);  // behind, above the box's middle
  form.SetText("Lighting");
  form.Show();
  form.Layout(10, 10);
  MessageBoxForm box(&root_, "MessageBox", kHeight / 4, kWidth / 4, kWidth / 2, kHeight / 2);
  box.Show(kMessageBoxYes | kMessageBoxNo, "Close the case?", "Home", nullptr);
  RenderFrame([&] { root_.Render(); }, kBackground);

  const int left = box.GetLeft();
  const int right = left + box.GetWidth() - 1;
  const int middle = box.GetTop() + box.GetHeight() / 2;
  EXPECT_EQ(left, (kWidth - box.GetWidth()) / 2);
  EXPECT_EQ(box.GetTop(), (kHeight - box.GetHeight()) / 2);
  EXPECT_TRUE(PixelIs(left + 1, middle, kEdge)) << "left edge";
  EXPECT_TRUE(PixelIs(right - 1, middle, kEdge)) << "right edge";
  EXPECT_TRUE(PixelIs(left - 1, middle, kBackground)) << "nothing left of it";
  EXPECT_TRUE(PixelIs(right + 1, middle, kBackground)) << "nothing right of it";
  EXPECT_LE(std::abs((left) - (kWidth - 1 - right)), 1) << "as far from both sides";
  // The buttons' pictures (24 x 24, centred at the top margin): green for Yes, red for No. Texel
  // (6, 4) of each lands at (30, 6) of its button.
  PictureButton* yes = box.ButtonFor(MessageBoxResult::Yes);
  PictureButton* no = box.ButtonFor(MessageBoxResult::No);
  EXPECT_TRUE(PixelIs(left + yes->GetLeft() + 30, box.GetTop() + yes->GetTop() + 6, {0x47, 0x99, 0x57, 255}));
  EXPECT_TRUE(PixelIs(left + no->GetLeft() + 30, box.GetTop() + no->GetTop() + 6, {0xaf, 0x45, 0x41, 255}));
  EXPECT_TRUE(SaveFrame("forms_scene.png"));
}

}  // namespace

}  // namespace form_render_test
