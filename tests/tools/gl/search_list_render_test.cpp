// The structure search box drawn with its open drop-down list and used through the window's input
// (window 320 x 240, mono font: lines 18 high, so 8 rows fit): a click in the box and typed text
// open the list, the row under the pointer is drawn in the hover colour, a shown structure in its
// own colour, the rest in white (the typed text in every name in the hover colour), with the limit
// line in grey below the visible rows and the outline in the hover colour while the pointer is
// over the list; Escape closes the list. Each frame is kept as a PNG in the folder the test program
// started in.
#include <gtest/gtest.h>

#include <string>

#include "atlas/ObjectStateRegistry.h"
#include "gui/MinimalForm.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/WindowState.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/SearchBox.h"
#include "tools/StructureNameFixture.h"
#include "tools/gl/AreaFiveScene.h"

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int kBoxTop = 6, kBoxLeft = 60;
constexpr ColorRGBA kHover{128, 128, 255, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kGrey{128, 128, 128, 255};
constexpr ColorRGBA kLiverRed{255, 64, 64, 255};

class SearchListRender : public GLTestFixture {
 protected:
  SearchListRender() {
    bar_.AddChild(&box_);
    bar_.Control::Show();
    ObjectStateRegistry::SetHighlightedNameHolder([this] { return &highlighted_; });
  }
  ~SearchListRender() override {
    ObjectStateRegistry::SetHighlightedNameHolder(nullptr);
    bar_.RemoveChild(&box_);
  }
  void Frame() {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kToolsTestOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + ".png");
  }
  // The window rows of list row `row` (the limit line is row 8).
  static int RowTop(int row) { return kBoxTop + kLine + 4 + row * kLine; }
  // Inside the list's outline, over the names.
  ::testing::AssertionResult RowHas(int row, ColorRGBA colour) const {
    return AnyPixelIs(kBoxLeft + 30, RowTop(row) + 2, kBoxLeft + box_.ListWidth - 4,
                      RowTop(row) + kLine - 3, colour, 6);
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  ScopedNameTable names_{{
      {3001, true, "Larynx", {}},
      {3002, true, "Left kidney", {}},
      {3003, true, "Lens", {}},
      {3004, true, "Ligament", {}},
      {3005, true, "Lip", {}},
      {3006, true, "Liver", {}},
      {3007, true, "Lung", {}},
      {3008, true, "Lymph node", {}},
      {3009, true, "Lobe", {}},
      {3010, true, "Labrum", {}},
  }};
  MinimalForm bar_{&root_, "Bar", 0, 0, kWidth, 30};
  SearchBox box_{&bar_, "Searchbox", kBoxTop, kBoxLeft, 120};
  std::string highlighted_;
  int frames_ = 0;
};

TEST_F(SearchListRender, TheOpenListDrawsItsRowsInTheirColours) {
  ObjectState& liver = names_.State(3006);
  liver.ShowLeft = true;
  liver.Color = {kLiverRed.r, kLiverRed.g, kLiverRed.b, 255};

  ScriptedInput input;
  input.LeftClickAt(kBoxLeft + 10, kBoxTop + kLine / 2);
  input.Type("l");
  root_.Update();
  ASSERT_EQ(box_.Results.size(), 10u);
  ASSERT_EQ(box_.MaxRows(), 8);
  // Sorted: Labrum, Larynx, Left kidney, Lens, Ligament, Lip, Liver, Lobe | Lung, Lymph node.
  input.MoveTo(kBoxLeft + 20, RowTop(1) + kLine / 2);
  EXPECT_EQ(box_.SelectedIndex, 1);
  EXPECT_TRUE(names_.State(3001).Highlighted) << "Larynx, under the pointer";
  Frame();

  EXPECT_TRUE(RowHas(1, kHover)) << "the row under the pointer";
  EXPECT_FALSE(RowHas(1, kWhite));
  EXPECT_TRUE(RowHas(0, kWhite));
  EXPECT_TRUE(RowHas(6, kLiverRed)) << "Liver is shown: its own colour";
  EXPECT_FALSE(RowHas(6, kWhite));
  EXPECT_FALSE(RowHas(7, kLiverRed));
  EXPECT_TRUE(RowHas(8, kGrey)) << "the limit line: 2 more";
  EXPECT_FALSE(RowHas(9, kWhite)) << "nothing below the limit line";
  EXPECT_TRUE(AnyPixelIs(kBoxLeft - 1, RowTop(2), kBoxLeft + 1, RowTop(3), kHover, 4))
      << "the outline, hovered";

  input.Char(27);
  root_.Update();
  Frame();
  EXPECT_TRUE(box_.Results.empty());
  EXPECT_FALSE(RowHas(0, kWhite));
  EXPECT_FALSE(RowHas(6, kLiverRed));
}

}  // namespace
