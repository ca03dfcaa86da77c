// The area-of-interest bar against a fake scene: its buttons are its own controls, the body-area
// list only with more than one area installed, choosing the open area or a value that is no area,
// the report tool shown or hidden by "Report" and "New" with the regions it is given, and the
// preview's thumbnails rebuilt when a drawn area is finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "DocumentFixture.h"
#include "atlas/BezierObject.h"
#include "atlas/DrawnElements.h"
#include "gui/DropDownBox.h"
#include "gui/SubView.h"
#include "tools/DiagnosticText.h"

namespace {

class AreaOfInterestFormTest : public DocumentFixture {
 protected:
  void Install(std::initializer_list<int> areas) {
    const std::filesystem::path zodu = std::filesystem::path(base.Path()) / "Viewer" / "Zodu";
    std::filesystem::create_directories(zodu);
    for (int n : areas) std::ofstream(zodu / ("B" + std::to_string(n) + ".zip")) << "x";
  }
  AreaOfInterestForm* MakeBar() {
    TheDocumentForms().areaOfInterest =
        new AreaOfInterestForm(document.get(), "AreaOfInterestForm", 0, 0, 1280, 25);
    TheDocumentForms().areaOfInterest->SetScene(document->SceneOrNull());
    return TheDocumentForms().areaOfInterest;
  }
  DiagnosticForm* MakeReport() {
    TheDocumentForms().diagnostic =
        new DiagnosticForm(document.get(), "DiagnosticForm", 30, 0, 350, 500, true);
    TheDocumentForms().diagnostic->SetScene(document->SceneOrNull());
    return TheDocumentForms().diagnostic;
  }
  // Clicks the form's control of that name, wherever it lies among the form's controls.
  static void Press(Control* form, const std::string& name) {
    if (Control* control = Find(form, name)) return control->Click();
    std::string names;
    for (Control* child : form->Children()) names += child->Name() + ",";
    ADD_FAILURE() << "no " << name << " among " << names;
  }
  static Control* Find(Control* parent, const std::string& name) {
    for (Control* child : parent->Children()) {
      if (child->Name() == name) return child;
      if (Control* found = Find(child, name)) return found;
    }
    return nullptr;
  }
  // A drawn square on the area's first slice record.
  void DrawOn(SliceRecord& slice) {
    const std::shared_ptr<CurrentDrawSettings> settings = document->SceneOrNull()->Settings();
    slice.AreaStrokes = std::make_unique<DrawMode>();  // the fake slice's NewDrawMode only counts
    for (const Point2f& p : std::vector<Point2f>{{4, 4}, {12, 4}, {12, 10}, {4, 10}})
      slice.AreaStrokes->AddPoint(p.x, p.y, settings.get());
    FinalizeDrawnElement(slice);
  }
};

}  // namespace

TEST_F(AreaOfInterestFormTest, GoToListOnlyWithMoreThanOneBodyArea) {
  Install({5});
  AreaOfInterestForm* single = MakeBar();
  EXPECT_FALSE(single->ShowsBodyAreaList());
  const int32_t narrow = single->RowMinimumWidth();
  delete single;
  TheDocumentForms().areaOfInterest = nullptr;

  Install({2});
  AreaOfInterestForm* both = MakeBar();
  EXPECT_TRUE(both->ShowsBodyAreaList());
  EXPECT_GT(both->RowMinimumWidth(), narrow);  // the label and the list join the row
}

// The bar's row was kept at its size instead of being laid out, so its buttons never became the
// form's controls: none was drawn or could be pressed. Each is the form's own control now.
TEST_F(AreaOfInterestFormTest, TheBarsButtonsAreItsControlsAndAnswerPresses) {
  Install({5, 2});
  FakeScene& scene = InstallScene();
  scene.Open(5);
  AreaOfInterestForm* bar = MakeBar();
  for (const char* name :
       {"LabelCurrentSlice", "Up", "Down", "ClearArea", "SubmitButton", "Triple", "DrawOnTop",
        "ButtonChangeColor", "BodyAreaSelectLabel", "BodyAreaSelection", "Quit"})
    EXPECT_NE(Find(bar, name), nullptr) << name;
  Press(bar, "Up");
  Press(bar, "Down");
  EXPECT_EQ(scene.Area()->moves, (std::vector<std::string>{"up", "down"}));
}

TEST_F(AreaOfInterestFormTest, ChoosingTheOpenAreaDoesNothingAndAnOddValueIsPutBack) {
  Install({5, 2});
  FakeScene& scene = InstallScene();
  scene.Open(5);
  AreaOfInterestForm* bar = MakeBar();
  DropDownBox* list = bar->BodyAreaList();
  list->SelectValue("5");
  bar->OnChildActivated(list);
  EXPECT_TRUE(scene.calls.empty());

  list->AddItem(DropDownItem("Nowhere", "x"));
  list->SelectValue("x");
  bar->OnChildActivated(list);
  EXPECT_TRUE(scene.calls.empty());
  EXPECT_EQ(list->GetSelectedValue(), "5");
}

TEST_F(AreaOfInterestFormTest, ReportWithoutRegionsHidesTheReportToolAndWithRegionsShowsIt) {
  FakeScene& scene = InstallScene();
  scene.Open(5);
  AreaOfInterestForm* bar = MakeBar();
  DiagnosticForm* report = MakeReport();
  report->Show();
  bar->ShowReportForAreas();
  EXPECT_TRUE(report->IsHidden());

  // A drawn area over a structure: finishing it shows the report at once.
  FakeBodyArea* area = scene.Area();
  area->ScaleX = 40;
  area->SliceRecords.push_back(std::make_unique<SliceRecord>(area, 5, 10));
  area->SliceIndex[10] = 0;
  SliceRecord& slice = *area->SliceRecords[0];
  BezierObject* outline = MakeOutline();
  outline->Uid = 42;
  outline->State = ObjectStateRegistry::GetOrCreate(42);
  outline->Points = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  outline->ComputeBounds(0, 1);
  slice.Outlines.push_back(outline);
  DrawOn(slice);
  EXPECT_FALSE(report->IsHidden());
  ASSERT_EQ(report->Body()->Regions().size(), 1u);
  EXPECT_EQ(report->Body()->Regions()[0].Uid, 42);

  // "Report" hands the same regions over again; "New" clears the areas and hides the report,
  // after which "Report" finds no regions and keeps it hidden.
  report->ShowForRegions({});
  report->Hide();
  Press(bar, "SubmitButton");
  EXPECT_FALSE(report->IsHidden());
  ASSERT_EQ(report->Body()->Regions().size(), 1u);
  EXPECT_EQ(report->Body()->Regions()[0].Uid, 42);
  Press(bar, "ClearArea");
  EXPECT_TRUE(report->IsHidden());
  EXPECT_EQ(slice.DrawnArea, nullptr);
  Press(bar, "SubmitButton");
  EXPECT_TRUE(report->IsHidden());
  RemoveOutline(outline);
}

TEST_F(AreaOfInterestFormTest, PreviewGetsOneThumbnailPerSliceWithADrawnArea) {
  FakeScene& scene = InstallScene();
  scene.Open(5);
  FakeBodyArea* area = scene.Area();
  area->SliceStart = 1;
  area->SliceEnd = 3;
  for (int32_t s = 1; s <= 3; ++s) {
    area->SliceRecords.push_back(std::make_unique<SliceRecord>(area, 5, s));
    area->SliceIndex[s] = s - 1;
  }
  auto* preview =
      new AreaOfInterestPreviewForm(document.get(), "AreaOfInterestPreviewForm", 30, 0, 128, 600);
  TheDocumentForms().areaOfInterestPreview = preview;
  preview->SetScene(document->SceneOrNull());
  DrawOn(*area->SliceRecords[1]);
  DrawOn(*area->SliceRecords[2]);
  std::vector<std::string> names;
  for (Control* child : preview->Preview()->Children())
    if (auto* item = dynamic_cast<AreaOfInterestPreviewItem*>(child))
      names.push_back(item->Name() + "=" + std::to_string(item->SliceNumber()));
  EXPECT_EQ(names, (std::vector<std::string>{"AreaOfInterestPreviewItem 1=2",
                                             "AreaOfInterestPreviewItem 2=3"}));
  // The thumbnails were drawn past their strip, over each other and the slice numbers. Each is
  // now a square of the strip's width less 20, inside the strip, below the one before, and the
  // view cuts each one's drawing to its square.
  SubView& view = *preview->Preview();
  EXPECT_TRUE(view.Clips());
  int32_t below = 0;
  for (Control* child : view.Children()) {
    SCOPED_TRACE(child->Name());
    EXPECT_EQ(child->GetWidth(), view.GetWidth() - 20);
    EXPECT_EQ(child->GetHeight(), child->GetWidth());
    EXPECT_GE(child->GetLeft(), 0);
    EXPECT_LE(child->GetLeft() + child->GetWidth(), view.GetWidth());
    EXPECT_GE(child->GetTop(), below);
    below = child->GetTop() + child->GetHeight();
  }
  EXPECT_LE(view.GetLeft() + view.GetWidth(), preview->GetWidth()) << "the view lies in the strip";
  // The view was laid out but never made the form's control, so no thumbnail was drawn.
  const std::vector<Control*>& children = preview->Children();
  EXPECT_NE(std::find(children.begin(), children.end(), preview->Preview()), children.end());

  // A thumbnail click went to a depth of its own, reckoned from the first record's number.
  // It now goes to its own slice through the area's slice navigation.
  auto* last =
      dynamic_cast<AreaOfInterestPreviewItem*>(Find(preview, "AreaOfInterestPreviewItem 2"));
  ASSERT_NE(last, nullptr);
  area->moves.clear();
  MouseEventArgs click;
  last->OnClick(click);
  EXPECT_TRUE(click.handled);
  EXPECT_EQ(area->moves, (std::vector<std::string>{"slice 3"}));
  ClearDrawnAreas(*area);
}
