// The segmentation form's buttons draw the program's own pictures above their captions: the
// switch grey while off and green while on, "Create" green, "Delete" red.
#include <gtest/gtest.h>

#include <cstdlib>

#include "atlasviews/SegmentForm.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedMonoFonts.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace {

enum class Tint { kGrey, kGreen, kRed };

bool HasTint(const ColorRGBA& p, Tint tint) {
  switch (tint) {
    case Tint::kGrey:
      return p.r > 60 && std::abs(p.r - p.g) < 25 && std::abs(p.g - p.b) < 25;
    case Tint::kGreen:
      return p.g > p.r + 40 && p.g > p.b + 40;
    case Tint::kRed:
      return p.r > p.g + 40 && p.r > p.b + 40;
  }
  return false;
}

class ToolPicturesRender : public GLTestFixture {
 protected:
  // A point of the picture's badge below its mark: the picture stands centred at the button's
  // top margin (2 pixels), 24 x 24.
  ColorRGBA BadgeOf(Control& button) {
    return PixelAt(button.ScreenLeft() + button.GetWidth() / 2, kHeight - button.ScreenTopGL() + 23);
  }

  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

TEST_F(ToolPicturesRender, TheSegmentationButtonsShowTheirPictures) {
  SegmentForm form(&root_, "SegmentForm", 10, 0, 300, 200);
  form.Show();
  form.Update();
  RenderFrame([&] { root_.Render(); });
  EXPECT_TRUE(HasTint(BadgeOf(form.ActiveButton()), Tint::kGrey)) << "the switch while off";
  EXPECT_TRUE(HasTint(BadgeOf(form.CreateButton()), Tint::kGreen)) << "create";
  EXPECT_TRUE(HasTint(BadgeOf(form.DeleteButton()), Tint::kRed)) << "delete";

  form.ActiveButton().SetFlag(true);
  RenderFrame([&] { root_.Render(); });
  SaveFrame("segment_form_pictures.png");
  EXPECT_TRUE(HasTint(BadgeOf(form.ActiveButton()), Tint::kGreen)) << "the switch while on";
}

}  // namespace
