// Button faces read back from the frame: raised, sunken while pressed, disabled, and the caption
// colours; an arrow button's picture.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Button.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/UpButton.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace button_render_test {

namespace {

// Draws real buttons through the control tree and compares single pixels of the finished frame
// with the expected face colours. The fixture holds the fonts, a root control of the window's size
// and the GUI state built on that root, so a test only adds its button and renders the root. One
// test takes one button through four states with scripted mouse input; the other samples an arrow
// picture.
constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr int kTop = 50;
constexpr int kLeft = 40;

class ButtonRender : public GLTestFixture {
 protected:
  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  // Takes the address of root_, so it has to stay declared after it: members are built in this
  // order and destroyed in reverse.
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

TEST_F(ButtonRender, FacesForNormalPressedAndDisabled) {
  auto button = std::make_unique<Button>(&root_, "Go", kTop, kLeft, "Go");
  root_.AddChild(button.get());
  button->SetBounds(kTop, kLeft, 100, 40);
  ScriptedInput input;
  struct Case {
    const char* state;
    ColorRGBA fill, topLeftLine, bottomRightLine, caption;
  };
  // The order of the rows matters: button and input carry over from row to row. "pressed" needs
  // the pointer that "hovered" left over the button, which is also why its caption keeps the hover
  // colour.
  const Case cases[] = {
      {"normal", kRaisedFaceColor, kFaceLightColor, kFaceDarkColor, {255, 255, 255, 255}},
      {"hovered", kRaisedFaceColor, kFaceLightColor, kFaceDarkColor, DefaultHoverColor},
      {"pressed", kSunkenFaceColor, kFaceDarkColor, kFaceLightColor, DefaultHoverColor},
      {"disabled", kDisabledFaceColor, kFaceLightColor, kFaceDarkColor, kDisabledCaptionColor},
  };
  for (const Case& c : cases) {
    const std::string state = c.state;
    if (state == "hovered") input.MoveTo(kLeft + 5, kTop + 5);
    if (state == "pressed") input.LeftDown();
    if (state == "disabled") {
      input.LeftUp();
      input.MoveTo(300, 230);
      button->Disable();
    }
    RenderFrame([&] { root_.Render(); }, kBackground);
    // Window pixel (50, 70): inside the face and left of the caption, which starts near x 82.
    EXPECT_TRUE(PixelIs(kLeft + 10, kTop + 20, c.fill)) << c.state;
    EXPECT_TRUE(AnyPixelIs(kLeft + 50, kTop - 1, kLeft + 50, kTop + 1, c.topLeftLine)) << c.state << " top line";
    EXPECT_TRUE(AnyPixelIs(kLeft - 1, kTop + 20, kLeft + 1, kTop + 20, c.topLeftLine)) << c.state << " left line";
    EXPECT_TRUE(AnyPixelIs(kLeft + 50, kTop + 38, kLeft + 50, kTop + 40, c.bottomRightLine))
        << c.state << " bottom line";
    // The caption "Go" is centred: 16 pixels wide, one line high.
    EXPECT_TRUE(AnyPixelIs(kLeft + 42, kTop + 11, kLeft + 58, kTop + 29, c.caption, 10)) << c.state << " caption";
  }
}

TEST_F(ButtonRender, AnUpButtonDrawsItsArrowPointingUp) {
  UpButton* up = new UpButton(&root_, "Up", kTop, kLeft, 0, 0);  // 16 x 16, the picture's size
  root_.AddChild(up);
  RenderFrame([&] { root_.Render(); }, kBackground);
  const ColorRGBA kArrow{0xec, 0xf0, 0xfa, 255};
  // This sample and the next share column x 43. Picture there at row 11 but background at row 5
  // means the arrow widens downwards; one pointing down would swap the two.
  EXPECT_TRUE(PixelIs(kLeft + 3, kTop + 11, kArrow)) << "wide near the bottom";
  EXPECT_TRUE(PixelIs(kLeft + 3, kTop + 5, kBackground)) << "narrow near the top";
  EXPECT_TRUE(PixelIs(kLeft + 8, kTop + 5, kArrow)) << "the tip";
  EXPECT_TRUE(PixelIs(kLeft + 8, kTop + 12, {0x28, 0x30, 0x48, 255})) << "the base line";
  delete up;
}

}  // namespace

}  // namespace button_render_test
