// Labels drawn and read back: the three alignments put the text where they say, wrapped lines
// go one line height apart, and a disabled label has its dark background.
#include <gtest/gtest.h>

#include "gui/Label.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"

namespace label_render_test {

namespace {

constexpr ColorRGBA kBackground{0, 0, 0, 255};
constexpr int kTop = 40;
constexpr int kLeft = 20;
constexpr int kLabelWidth = 200;

class LabelRender : public GLTestFixture {
 protected:
  // The leftmost and rightmost columns with a bright pixel between rows y0 and y1; -1 when none.
  std::pair<int, int> LitColumns(int y0, int y1) const {
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x) {
      for (int y = y0; y <= y1; ++y) {
        if (PixelAt(x, y).r > 128) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }

  ScopedMonoFonts font_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

TEST_F(LabelRender, AlignmentsPlaceTheTextInsideTheMargins) {
  // "MMMM" is 32 pixels wide; margins 4.
  struct Case {
    int alignment;
    int textLeft;
  };
  const Case cases[] = {
      {kLabelLeft, 4},
      {kLabelCentered, kLabelWidth / 2 - 16},
      {kLabelRight, kLabelWidth - 4 - 32},
  };
  for (const Case& c : cases) {
    Label label(&root_, "L", kTop, kLeft, kLabelWidth, "MMMM", c.alignment);
    root_.AddChild(&label);
    RenderFrame([&] { root_.Render(); }, kBackground);
    const auto lit = LitColumns(kTop, kTop + 18);
    EXPECT_NEAR(lit.first, kLeft + c.textLeft, 2) << "alignment " << c.alignment;
    EXPECT_NEAR(lit.second, kLeft + c.textLeft + 31, 2) << "alignment " << c.alignment;
    root_.RemoveChild(&label);
  }
}

TEST_F(LabelRender, WrappedLinesGoOneLineHeightApart) {
  for (int alignment : {kLabelLeft, kLabelCentered}) {
    Label label(&root_, "L", kTop, kLeft, 60, "MMMM MM", alignment);  // wraps at 52: two lines
    root_.AddChild(&label);
    ASSERT_EQ(label.Lines().size(), 2u);
    RenderFrame([&] { root_.Render(); }, kBackground);
    EXPECT_NE(LitColumns(kTop + 2, kTop + 17).first, -1) << "first line, alignment " << alignment;
    EXPECT_NE(LitColumns(kTop + 20, kTop + 35).first, -1) << "second line, alignment " << alignment;
    EXPECT_EQ(LitColumns(kTop + 40, kTop + 60).first, -1) << "nothing below, alignment " << alignment;
    root_.RemoveChild(&label);
  }
}

TEST_F(LabelRender, ADisabledLabelDrawsADarkBackgroundUnderItsText) {
  Label label(&root_, "L", kTop, kLeft, kLabelWidth, "MMMM", kLabelLeft);
  root_.AddChild(&label);
  label.Disable();
  RenderFrame([&] { root_.Render(); }, {255, 0, 0, 255});
  EXPECT_TRUE(PixelIs(kLeft + 150, kTop + 9, {24, 24, 24, 255}));
  EXPECT_TRUE(PixelIs(kLeft + 250, kTop + 9, {255, 0, 0, 255}));
  EXPECT_TRUE(AnyPixelIs(kLeft + 4, kTop, kLeft + 36, kTop + 18, {255, 255, 255, 255}, 10)) << "text on it";
  root_.RemoveChild(&label);
}

}  // namespace

}  // namespace label_render_test
