// The structure search box drawn with its open drop-down list and used through the window's input
// (window 320 x 240, mono font: lines 18 high, so 8 rows fit): a click in the box and typed text
// open the list, the row under the pointer is drawn in the hover colour, a shown structure in its
// own colour, the rest in white (the typed text in every name in the hover colour), with the limit
// line in grey below the visible rows and the outline in the hover colour while the pointer is
// over the list; Escape closes the list. In the master form, with the forms made after it in front
// of it, the open list is drawn over those forms and a click on a row over them chooses the row.
// Each frame is kept as a PNG in the folder the test program started in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atlas/ObjectStateRegistry.h"
#include "gui/CheckBox.h"
#include "gui/MinimalForm.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/WindowState.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "tools/SearchBox.h"
#include "tools/SearchForm.h"
#include "support/RecordingSceneActions.h"
#include "tools/StructureNameFixture.h"
#include "tools/gl/AreaFiveScene.h"
#include "viewer/shell/AreaOfInterestForm.h"
#include "viewer/shell/AreaOfInterestPreviewForm.h"
#include "viewer/shell/DocumentForms.h"

namespace search_list_render_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int kBoxTop = 6, kBoxLeft = 60;
constexpr ColorRGBA kHover{128, 128, 255, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kGrey{128, 128, 128, 255};
constexpr ColorRGBA kLiverRed{255, 64, 64, 255};
// Sorted: Labrum, Larynx, Left kidney, Lens, Ligament, Lip, Liver, Lobe | Lung, Lymph node.
const std::vector<NameRow> kTenNamesWithL = {
    {3001, true, "Larynx", {}},   {3002, true, "Left kidney", {}}, {3003, true, "Lens", {}},
    {3004, true, "Ligament", {}}, {3005, true, "Lip", {}},         {3006, true, "Liver", {}},
    {3007, true, "Lung", {}},     {3008, true, "Lymph node", {}},  {3009, true, "Lobe", {}},
    {3010, true, "Labrum", {}},
};

// A window with the names above, and each frame kept as a PNG.
class SearchListWindow : public GLTestFixture {
 protected:
  void Frame() {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kToolsTestOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." +
              std::to_string(++frames_) + ".png");
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  ScopedNameTable names_{kTenNamesWithL};
  RecordingSceneActions actions_;
  int frames_ = 0;
};

class SearchListRender : public SearchListWindow {
 protected:
  SearchListRender() {
    bar_.AddChild(&box_);
    bar_.Control::Show();
    box_.SetActions(&actions_);
  }
  ~SearchListRender() override { bar_.RemoveChild(&box_); }
  // The window rows of list row `row` (the limit line is row 8).
  static int RowTop(int row) { return kBoxTop + kLine + 4 + row * kLine; }
  // Inside the list's outline, over the names.
  ::testing::AssertionResult RowHas(int row, ColorRGBA colour) const {
    return AnyPixelIs(kBoxLeft + 30, RowTop(row) + 2, kBoxLeft + box_.ListWidth - 4,
                      RowTop(row) + kLine - 3, colour, 6);
  }

  MinimalForm bar_{&root_, "Bar", 0, 0, kWidth, 30};
  SearchBox box_{&bar_, "Searchbox", kBoxTop, kBoxLeft, 120};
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

// The master form with the forms the document makes after it, placed as start-up places them:
// the area-of-interest bar in the row under the master form and its preview column at the left.
// They stand in front of the master form, which keeps behind every form while its list is closed.
// Every structure is shown in red, so the rows over those forms must be red.
class SearchListOverForms : public SearchListWindow {
 protected:
  SearchListOverForms() {
    TheDocumentForms().areaOfInterest = &areaBar_;
    TheDocumentForms().areaOfInterestPreview = &preview_;
    preview_.Control::Show();
    areaBar_.Control::Show();
    master_.Control::Show();
    Box().SetActions(&actions_);
    for (const NameRow& row : kTenNamesWithL) {
      ObjectState& state = names_.State(row.uid);
      state.ShowLeft = true;
      state.Color = {kLiverRed.r, kLiverRed.g, kLiverRed.b, 255};
    }
  }
  ~SearchListOverForms() override {
    TheDocumentForms().areaOfInterest = nullptr;
    TheDocumentForms().areaOfInterestPreview = nullptr;
  }
  SearchBox& Box() { return master_.Box(); }
  int BoxTop() { return master_.GetTop() + Box().GetTop(); }
  int BoxLeft() { return master_.GetLeft() + Box().GetLeft(); }
  int RowTop(int row) { return BoxTop() + kLine + 4 + row * kLine; }
  // Red pixels of list row `row` between window columns x0 and x1.
  ::testing::AssertionResult RowIsRedBetween(int row, int x0, int x1) {
    return AnyPixelIs(x0, RowTop(row) + 2, x1, RowTop(row) + kLine - 3, kLiverRed, 6);
  }

  SearchForm master_{&root_, "SearchForm", 0, 0, kWidth, 20};
  AreaOfInterestForm areaBar_{&root_, "AreaOfInterestForm", master_.GetHeight(), 0, kWidth, 25};
  AreaOfInterestPreviewForm preview_{&root_, "AreaOfInterestPreviewForm", areaBar_.Bottom(), 0,
                                     128,    kHeight - areaBar_.Bottom()};
};

TEST_F(SearchListOverForms, TheOpenListIsDrawnOverTheLaterFormsAndTakesTheirClicks) {
  ScriptedInput input;
  input.LeftClickAt(BoxLeft() + 10, BoxTop() + kLine / 2);
  input.Type("l");
  root_.Update();
  ASSERT_EQ(Box().Results.size(), 10u);
  const int listLeft = BoxLeft();
  const int listRight = BoxLeft() + Box().ListWidth;

  // A switch of the bar that lies under the list's rows.
  CheckBox* under = nullptr;
  int x = 0, y = 0;
  for (Control* child : areaBar_.Children()) {
    const int x0 = std::max(areaBar_.GetLeft() + child->GetLeft(), listLeft + 30);
    const int x1 = std::min(areaBar_.GetLeft() + child->Right(), listRight - 4);
    y = areaBar_.GetTop() + child->GetTop() + child->GetHeight() / 2;
    under = dynamic_cast<CheckBox*>(child);
    if (under != nullptr && x1 - x0 > 8 && y > RowTop(0) + 4) {
      x = (x0 + x1) / 2;
      break;
    }
    under = nullptr;
  }
  ASSERT_NE(under, nullptr) << "no switch of the bar lies under the list";
  const int row = (y - BoxTop()) / kLine - 1;
  ASSERT_GE(row, 0);
  ASSERT_LT(row, Box().MaxRows());
  const bool switchWas = under->IsChecked();

  input.MoveTo(x, y);
  Frame();
  // Every row in red where it lies on the bar, and the list's outline (hovered) on the preview.
  int onBar = 0;
  for (int r = 0; r < Box().MaxRows(); ++r) {
    const int y0 = std::max(RowTop(r) + 2, areaBar_.GetTop());
    const int y1 = std::min(RowTop(r) + kLine - 3, areaBar_.Bottom());
    if (y1 - y0 < 4) continue;
    ++onBar;
    EXPECT_TRUE(AnyPixelIs(listLeft + 30, y0, listRight - 4, y1, kLiverRed, 6))
        << "row " << r << " on the bar";
  }
  EXPECT_GT(onBar, 0);
  const int listBottom = BoxTop() + kLine + Box().ListHeight;
  ASSERT_GT(listBottom, preview_.GetTop() + 8);
  ASSERT_LT(listLeft, preview_.Right());
  for (int edgeY : {preview_.GetTop() + 4, (preview_.GetTop() + listBottom) / 2, listBottom - 4})
    EXPECT_TRUE(AnyPixelIs(listLeft - 1, edgeY, listLeft + 2, edgeY + 1, kHover, 6))
        << "the list's left edge at y " << edgeY << " on the preview column";

  const std::string chosen = Box().Results[row].Entry->Name;
  input.LeftClickAt(x, y);
  EXPECT_EQ(Box().GetText(), chosen) << "the row took the click";
  EXPECT_TRUE(Box().Results.empty());
  EXPECT_EQ(under->IsChecked(), switchWas) << "the switch under the row stayed as it was";

  // Closed, the master form goes back behind the other forms.
  Frame();
  ASSERT_FALSE(root_.Children().empty());
  EXPECT_EQ(root_.Children().back(), &master_);
}

}  // namespace

}  // namespace search_list_render_test
