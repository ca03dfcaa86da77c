// Toggle buttons: the caption colour for each look, the sizes, and the picture variant's sizes.
#include <gtest/gtest.h>

#include "gui/ChildActivationLog.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToggleButton.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace {

// The flag, the caption colour and the hover state all live on one button, so the order matters:
// size first, then a real click at (105, 105), which is inside the 72 x 18 button at (100, 100),
// then the colour table.
TEST(ToggleButton, ClickTogglesItsOwnFlagAndTheCaptionTurnsGreen) {
  ScopedMonoFonts font;
  ChildActivationLog form;
  ToggleButton button(&form, "Lock", 100, 100, "Lock");
  form.AddChild(&button);
  ScopedGuiState state(&form);
  ScriptedInput input;
  // Four line heights, 4 * 18 = 72, not the 4 * 8 = 32 pixels the caption text takes.
  EXPECT_EQ(button.GetWidth(), 4 * ScopedMonoFonts::kLine);
  EXPECT_EQ(button.GetHeight(), ScopedMonoFonts::kLine);
  EXPECT_EQ(button.Text(), "Lock");

  const ColorRGBA caption{200, 180, 20, 255};
  button.SetColour(caption);
  EXPECT_EQ(button.CaptionDrawColor(), caption);
  input.LeftClickAt(105, 105);
  EXPECT_TRUE(button.IsChecked());
  EXPECT_TRUE(button.DrawsChecked()) << "the sunken face";
  EXPECT_EQ(form.Names(), "Lock");
  // The click leaves the pointer on the button, and hovering outranks the checked colour, so the
  // green shows only once the pointer has left.
  input.MoveTo(500, 500);  // off it: no longer hovered
  EXPECT_EQ(button.CaptionDrawColor(), kCheckedCaptionColor);

  struct Case {
    bool checked, disabled, hovered;
    ColorRGBA colour;
  };
  const Case cases[] = {
      {false, false, false, caption},
      {true, false, false, kCheckedCaptionColor},
      {true, true, false, kDisabledCaptionColor},  // grey whatever the state
      {false, true, false, kDisabledCaptionColor},
      {true, false, true, DefaultHoverColor},
  };
  for (const Case& c : cases) {
    // All rows share the button, so each sets all three states; without the Enable branch the last
    // row would still be disabled from the row before.
    button.SetFlag(c.checked);
    if (c.disabled) {
      button.Disable();
    } else {
      button.Enable();
    }
    SetHoverControl(c.hovered ? &button : nullptr);
    EXPECT_EQ(button.CaptionDrawColor(), c.colour) << c.checked << c.disabled << c.hovered;
  }
}

TEST(PictureToggleButton, SizesFollowThePictureAndCaption) {
  ScopedMonoFonts font;
  // Pictures 129 and 131 are 32 x 32.
  PictureToggleButton bare(nullptr, "Bare", 0, 0, 0, 0, 131, 129, "");
  EXPECT_EQ(bare.GetWidth(), 32);
  EXPECT_EQ(bare.GetHeight(), 32);
  EXPECT_FALSE(bare.DrawsCaption());

  const std::string caption = "A rather long caption";
  PictureToggleButton captioned(nullptr, "Captioned", 0, 0, 0, 0, 131, 129, caption);
  // 21 characters * 8 + 4 = 172, wider than the 32-pixel picture; the height is 32 + 18 + 6 = 56.
  EXPECT_EQ(captioned.GetWidth(), Toolkit().DefaultFont->TextWidth(caption) + 4);
  EXPECT_EQ(captioned.GetHeight(), 32 + ScopedMonoFonts::kLine + 6);
  EXPECT_EQ(captioned.Alignment(), kCaptionCenterX | kCaptionBottom);

  // A size of 0 asks for the computed one, as above; a positive width is kept, and a negative
  // height ends as 0 instead of the picture's height.
  PictureToggleButton given(nullptr, "Given", 0, 0, 50, -3, 131, 129, "x");
  EXPECT_EQ(given.GetWidth(), 50);
  EXPECT_EQ(given.GetHeight(), 0);
}

}  // namespace
