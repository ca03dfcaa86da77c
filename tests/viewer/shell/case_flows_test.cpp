// Opening and closing a case: GoBodyAreaOnly and GoTumorSelected with a fake scene, the Home and
// Quit answers, the info panel's title and IsBodyAreaAvailable.
#include <gtest/gtest.h>

#include <algorithm>

#include "DocumentFixture.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/DropDownBox.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "support/ScriptedInput.h"

namespace {

class CaseFlowsTest : public DocumentFixture {
 protected:
  // The position of the first logged message equal to `message` at or after `from`; -1 when none.
  int IndexOf(const std::string& message, int from = 0) const {
    const std::vector<std::string> lines = LoggedMessages();
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (lines[i] == message) return i;
    return -1;
  }
};

std::vector<std::string> Shown(const DocumentForms& forms) {
  std::vector<std::string> names;
  for (Control* form : RecordedForms(forms))
    if (!form->IsHidden()) names.push_back(form->Name());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(CaseFlowsTest, AtStartUpBodyArea5OpensWithoutAHomeAnswer) {
  StartAndAccept();
  const int begin = IndexOf("Go Button (Only Body Area)");
  ASSERT_GE(begin, 0);
  const std::vector<std::string> lines = LoggedMessages();
  const std::vector<std::string> expected = {
      "Go Button (Only Body Area)", "GlobalRiskUID=-1", "TumorModeTargetUID=-1", "TumorListIndex=0",
      "TumorModeDataOrientation=-1", "TumorModeTargetSex=0", "Loading Body Area", "Loading Volume",
      "Loading Special Elements", "Unable to load RenderObjects", "Loading Typical Elements",
      "Built Elements Success", "RO Elements Success", "BodyAreaNumber=5",
      "Go Button (Tumor Selected): Form Resetup", "InfoFormTitle=''", "Go Button (Tumor Selected): Form Resetup",
      "Go Button (Only Body Area) (BodyArea=5)"};
  // In this order; the loaders' own lines (what they read and refused) may come between.
  size_t found = 0;
  for (size_t i = static_cast<size_t>(begin); i < lines.size() && found < expected.size(); ++i)
    if (lines[i] == expected[found]) ++found;
  EXPECT_EQ(found, expected.size()) << "missing from the log in order: "
                                    << expected[std::min(found, expected.size() - 1)];
  EXPECT_EQ(IndexOf("User Selected To Go Home"), -1);
}

TEST_F(CaseFlowsTest, OpeningAnAreaArrangesTheFormsAndFitsTheView) {
  StartAndAccept();
  FakeScene& scene = InstallScene();
  // The area-of-interest form's body-area list (offering area 7 too) and its "New" button.
  AreaOfInterestForm* area_form = TheDocumentForms().areaOfInterest;
  DropDownBox& list = *area_form->BodyAreaList();
  list.AddItem(DropDownItem("B7", "7"));
  // In the bar as it is with more than one body area installed (this base folder has fewer).
  const std::vector<Control*>& in_bar = area_form->Children();
  if (std::find(in_bar.begin(), in_bar.end(), &list) == in_bar.end()) area_form->AddChild(&list);
  int cleared = 0;
  for (Control* child : area_form->Children())
    if (auto* button = dynamic_cast<Button*>(child);
        button != nullptr && child->Name() == "ClearArea")
      button->clicked.connect([&](Control*) { ++cleared; });

  // No case open (the start-up case closed), so no Home question comes first.
  document->caseOpen = false;
  document->GoBodyAreaOnly("Female", "7");
  EXPECT_EQ(list.GetSelectedValue(), "7");
  EXPECT_EQ(cleared, 1);

  EXPECT_EQ(scene.calls, (std::vector<std::string>{"load 7", "change 7"}));
  ASSERT_NE(scene.Area(), nullptr);
  EXPECT_EQ(scene.Area()->moves, (std::vector<std::string>{"slice 20", "find -1"})) << "middle slice, then target";
  EXPECT_GE(IndexOf("BodyAreaNumber=7"), 0);
  EXPECT_GE(IndexOf("Go Button (Only Body Area) (BodyArea=7)"), 0);
  EXPECT_EQ(document->TumorModeTargetSex, 0) << "the sex text takes no part";
  EXPECT_TRUE(document->caseOpen);

  const DocumentForms& forms = TheDocumentForms();
  EXPECT_EQ(Shown(forms), (std::vector<std::string>{"AreaOfInterestForm", "AreaOfInterestPreviewForm", "SearchForm"}));
  EXPECT_EQ(document->Children().front(), forms.areaOfInterest) << "shown again in front";

  // The 2D view fits right of the area preview and below the area-of-interest form.
  const int32_t f = Toolkit().DefaultFont->LineHeight();
  const int32_t below_bar = forms.areaOfInterest->Bottom();  // the bar grows to its row of buttons
  const float zoom =
      std::min(static_cast<float>(kWidth - 128) / 400.0f, static_cast<float>(kHeight - (below_bar + f)) / 300.0f);
  EXPECT_FLOAT_EQ(scene.Settings()->Zoom2D, zoom);
  // The view zooms about the slice's centre: its top-left corner lands at pan + c - zoom c.
  const double zoomed = zoom;
  EXPECT_NEAR(scene.Settings()->TranslateX2D + 200 - zoomed * 200, 128, 1e-9);
  EXPECT_NEAR(scene.Settings()->TranslateY2D + 150 - zoomed * 150, below_bar + f, 1e-9);
  EXPECT_EQ(scene.Area()->slice.newDrawModes, 1) << "unfinished strokes of the slice are dropped";
}

TEST_F(CaseFlowsTest, OpeningAnotherAreaClosesTheOpenCaseThroughTheHomeQuestion) {
  StartAndAccept();
  InstallScene();
  document->caseOpen = false;
  document->GoBodyAreaOnly("Male", "7");
  EXPECT_GE(IndexOf("Home Button Hit"), 0);
  EXPECT_EQ(IndexOf("User Selected To Go Home"), -1) << "no case was open: no question";
  EXPECT_TRUE(TheMessageBox()->IsHidden());
  ASSERT_TRUE(document->caseOpen);
  document->Update();
  const std::vector<std::string> arranged = Shown(TheDocumentForms());

  const int before = static_cast<int>(LoggedMessages().size());
  document->GoBodyAreaOnly("Male", "3");
  const int hit = IndexOf("Home Button Hit", before);
  const int home = IndexOf("User Selected To Go Home", before);
  const int go = IndexOf("Go Button (Only Body Area)", before);
  ASSERT_GE(hit, 0);
  EXPECT_LT(hit, home);
  EXPECT_LT(home, go);
  EXPECT_TRUE(TheMessageBox()->IsHidden()) << "the question was answered";
  EXPECT_GE(IndexOf("Go Button (Only Body Area) (BodyArea=3)", before), 0);
  EXPECT_TRUE(document->caseOpen);
  // Going home hid every form; the new case shows the same ones as the first.
  document->Update();
  EXPECT_EQ(Shown(TheDocumentForms()), arranged);
}

TEST_F(CaseFlowsTest, NotANumberOpensNothingAndLogsNothing) {
  StartAndAccept();
  FakeScene& scene = InstallScene();
  const size_t lines = LoggedMessages().size();
  document->caseOpen = true;
  for (const char* text : {"", "five", " "}) document->GoBodyAreaOnly("Male", text);
  EXPECT_EQ(LoggedMessages().size(), lines);
  EXPECT_TRUE(scene.calls.empty());
  EXPECT_TRUE(document->caseOpen);
}

// orientation D (the patient's side: 0 left, 1 right) -> target shown on the view's (left, right)
// halves; the view shows the patient's right on its left
TEST_F(CaseFlowsTest, TheTargetIsShownOnTheSidesItsOrientationNames) {
  StartAndAccept();
  InstallScene();
  const struct {
    int32_t orientation;
    bool left, right;
  } cases[] = {{-1, false, false}, {0, false, true}, {1, true, false}, {2, true, true}, {3, false, false}};
  for (const auto& c : cases) {
    ObjectState* target = ObjectStateRegistry::GetOrCreate(42);
    target->ShowLeft = target->ShowRight = true;
    document->GoTumorSelected(7, 9, 1, 42, c.orientation);
    EXPECT_EQ(target->ShowLeft, c.left) << c.orientation;
    EXPECT_EQ(target->ShowRight, c.right) << c.orientation;
    EXPECT_EQ(document->TumorModeDataOrientation, c.orientation);
  }
  EXPECT_EQ(document->GlobalRiskUID, 7);
  EXPECT_EQ(document->TumorModeTargetUID, 42);
  EXPECT_EQ(document->TumorModeTargetSex, 1);
}

TEST_F(CaseFlowsTest, TheInfoPanelTitleNamesTheChosenTumour) {
  StartAndAccept();
  InstallScene();
  auto lung = std::make_shared<TumorRecord>();
  lung->siteName = "Lung";
  lung->cellType = "Adenocarcinoma";
  lung->tCategory = "2";
  lung->nCategory = "0";
  TheTumorList() = {nullptr, lung};
  const struct {
    int32_t index;
    int32_t sex;
    std::string title;
  } cases[] = {{1, 1, "Female Lung Adenocarcinoma T2 N0"}, {1, 0, "Male Lung Adenocarcinoma T2 N0"},
               {0, 0, ""},  // an empty entry
               {2, 0, ""},  // past the end
               {-1, 1, ""}};
  for (const auto& c : cases) {
    TumorListIndex() = c.index;
    document->GoTumorSelected(-1, 9, c.sex, 5, 2);
    EXPECT_EQ(TheDocumentForms().info->title, c.title) << c.index;
    EXPECT_GE(IndexOf("InfoFormTitle='" + c.title + "'"), 0);
  }
}

TEST_F(CaseFlowsTest, WithoutASceneNothingChanges) {
  document->GoTumorSelected(3, 5, 1, 8, 2);
  EXPECT_TRUE(Logged("Missing Dazo!"));
  EXPECT_EQ(document->GlobalRiskUID, -1);
  EXPECT_EQ(document->TumorModeTargetUID, -1);
  EXPECT_EQ(document->TumorModeDataOrientation, 0);
  EXPECT_FALSE(document->caseOpen);
}

// The key panel's tab lay under the column of region thumbnails, which going home had raised over
// it: neither hovering nor clicking the tab reached the panel, so the alignment tool was out of
// reach. In a case with a tumour the pointer on the tab now slides the panel in, its switch
// opens the alignment tool, and the panel hides again a second after the pointer left; in a
// case without a tumour neither the panel nor its tab shows.
TEST_F(CaseFlowsTest, InATumourCaseTheKeyPanelSlidesInUnderThePointerAndOpensTheAlignmentTool) {
  platform::ScopedFakeClock clock(100000);
  StartAndAccept();
  InstallScene();
  document->OnHomeAnswer(1);
  document->Update();
  document->GoTumorSelected(3, 5, 0, 42, 2);
  KeyForm& panel = *TheDocumentForms().key;
  ASSERT_FALSE(panel.IsHidden());
  const auto frames_until = [&](int32_t state) {
    for (int frame = 0; frame < 200 && panel.DockStateValue() != state; ++frame) {
      clock.Advance(16);
      document->Update();
    }
    return panel.DockStateValue() == state;
  };
  ScriptedInput input;
  input.MoveTo(900, 300);
  clock.Advance(kIdleBeforeHidingMs + 1);
  document->Update();
  ASSERT_TRUE(frames_until(kDockHidden));

  // The tab stands beside the 3-pixel strip at the left edge, below its top.
  const int tabX = panel.GetLeft() + panel.GetWidth() + 8;
  const int tabY = panel.GetTop() + panel.TabLength() - 10;
  input.MoveTo(tabX, tabY);
  input.MoveTo(tabX, tabY + 1);
  ASSERT_TRUE(frames_until(kDockShown)) << "the panel slides in";
  EXPECT_EQ(panel.GetLeft(), 0);

  Control* quadView = nullptr;
  for (Control* child : panel.Children())
    if (child->Name() == "EnableAlignButton") quadView = child;
  ASSERT_NE(quadView, nullptr);
  input.LeftClickAt(quadView->GetLeft() + quadView->GetWidth() / 2, panel.GetTop() + quadView->GetTop() + 10);
  EXPECT_FALSE(TheDocumentForms().keyAlign->IsHidden()) << "the alignment tool";

  TheDocumentForms().keyAlign->Hide();
  input.MoveTo(900, 300);
  clock.Advance(kIdleBeforeHidingMs + 1);
  document->Update();
  EXPECT_EQ(panel.DockStateValue(), kDockHiding) << "a second after the pointer left";

  document->GoTumorSelected(-1, 5, 0, -1, -1);
  EXPECT_TRUE(panel.IsHidden()) << "no tumour: no panel and no tab";
}

// Home YES: every form hidden but the master, area-of-interest and body-area selection forms; the
// area freed; tumour state back to none.
TEST_F(CaseFlowsTest, HomeClosesTheCaseAndQuitEndsTheRun) {
  StartAndAccept();
  FakeScene& scene = InstallScene();
  document->GoBodyAreaOnly("Male", "7");
  TumorListIndex() = 3;
  TheDocumentForms().info->title = "Male Lung";
  TheDocumentForms().info->firstTumorStartUID = 12;

  document->OnHomeAnswer(2);
  EXPECT_TRUE(Logged("User Canceled Going Home"));
  EXPECT_TRUE(document->caseOpen);
  document->OnHomeAnswer(0);
  EXPECT_TRUE(document->caseOpen);

  document->OnHomeAnswer(1);
  EXPECT_TRUE(Logged("User Selected To Go Home"));
  const DocumentForms& forms = TheDocumentForms();
  EXPECT_EQ(Shown(forms), (std::vector<std::string>{"AreaOfInterestForm", "BodyAreaSelectionForm", "SearchForm"}));
  EXPECT_EQ(scene.calls.back(), "change -1");
  EXPECT_EQ(scene.CurrentBodyArea(), nullptr);
  EXPECT_EQ(forms.info->title, "");
  EXPECT_EQ(forms.info->firstTumorStartUID, -1);
  EXPECT_EQ(TumorListIndex(), 0);
  EXPECT_EQ(document->TumorModeDataOrientation, -1);
  EXPECT_FALSE(document->caseOpen);

  document->OnQuitAnswer(2);
  EXPECT_TRUE(Logged("User Canceled Quitting"));
  EXPECT_TRUE(Toolkit().Window.Running);
  document->OnQuitAnswer(0);
  EXPECT_TRUE(Toolkit().Window.Running);
  document->OnQuitAnswer(1);
  EXPECT_TRUE(Logged("User Selected To Quit"));
  EXPECT_FALSE(Toolkit().Window.Running);
}

// After Home's Yes the next update pass hid the case start form again and left an empty window
// for good; now the form stays up until Finish opens the chosen case through the document.
TEST_F(CaseFlowsTest, AfterGoingHomeTheCaseStartFormStaysUpUntilFinishOpensTheChosenCase) {
  base.WriteFile("Viewer/Zodu/B5.zip.tiny", "x");
  StartAndAccept();
  FakeScene& scene = InstallScene();
  document->OnHomeAnswer(1);
  BodyAreaSelectionForm& form = *TheDocumentForms().bodyAreaSelection;
  for (int pass = 0; pass < 3; ++pass) document->Update();
  EXPECT_FALSE(form.IsHidden()) << "kept up by the update passes";
  EXPECT_TRUE(document->IsCaseStartWanted());

  form.SexToggle(CaseSex::Male).Click();
  form.AreaToggle(BodyAreaSelectionForm::BodyAreaToggle::Brain).Click();
  ASSERT_EQ(form.BodyAreaNumber(), 5);
  form.FinishButton().Click();
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"change -1", "load 5", "change 5"}));
  EXPECT_TRUE(document->caseOpen);
  EXPECT_FALSE(document->IsCaseStartWanted());
  document->Update();
  EXPECT_TRUE(form.IsHidden());
  EXPECT_FALSE(TheDocumentForms().info->IsHidden()) << "the case's forms";
  form.Control::Show();
  document->Update();
  EXPECT_TRUE(form.IsHidden()) << "once a case is open the pass hides it again";
}

// The other way out of the case start form: its close box reopens the case that was open before
// going home, as it was chosen, whether for a body area only or with a tumour.
TEST_F(CaseFlowsTest, TheCaseStartFormsCloseBoxReopensThePreviousCase) {
  struct Case {
    bool bodyAreaOnly;
    int32_t risk, area, sex, target, orientation, tumorIndex;
  } cases[] = {{true, -1, 7, 0, -1, -1, 0}, {false, 12, 7, 1, 34, 0, 2}};
  StartAndAccept();
  FakeScene& scene = InstallScene();
  BodyAreaSelectionForm& form = *TheDocumentForms().bodyAreaSelection;
  ASSERT_NE(form.CloseBox(), nullptr);
  for (const Case& c : cases) {
    if (c.bodyAreaOnly) {
      document->GoBodyAreaOnly("Male", IntToString(c.area));
    } else {
      TumorListIndex() = c.tumorIndex;
      document->GoTumorSelected(c.risk, c.area, c.sex, c.target, c.orientation);
    }
    document->OnHomeAnswer(1);
    ASSERT_EQ(scene.CurrentBodyArea(), nullptr);
    scene.calls.clear();
    form.CloseBox()->Click();
    EXPECT_TRUE(Logged("User Asked For The Previous Case"));
    EXPECT_EQ(scene.calls.back(), "change " + IntToString(c.area)) << c.bodyAreaOnly;
    EXPECT_TRUE(document->caseOpen);
    EXPECT_EQ(document->GlobalRiskUID, c.risk);
    EXPECT_EQ(document->TumorModeTargetUID, c.target);
    EXPECT_EQ(document->TumorModeTargetSex, c.sex);
    EXPECT_EQ(document->TumorModeDataOrientation, c.orientation);
    if (!c.bodyAreaOnly) {
      EXPECT_EQ(TumorListIndex(), c.tumorIndex);
    }
    document->Update();
    EXPECT_TRUE(form.IsHidden());
  }
}

// Home, Yes, then the case start form's close box gave the case of Accept back bare: its slice
// in the middle, no structures, no 3D view, where Accept had opened the area's saved scene. The
// case comes back as it was chosen, with the saved scene Accept opened.
TEST_F(CaseFlowsTest, TheCloseBoxBringsTheCaseOfAcceptBackWithItsSavedScene) {
  base.WriteFile(
      "Viewer/Zodu/Dazo5.xml",
      "<Scene><Dazo><BodyArea SliceNumber=\"77\"/><VisibilityList>"
      "<Object UID=\"5000001\" ShowLeft=\"1\" ShowRight=\"0\"/></VisibilityList></Dazo></Scene>");
  StartAndAccept();
  ASSERT_TRUE(Logged("Scene loaded from " + base.Path() + "/Viewer/Zodu/Dazo5.xml"));
  FakeScene& scene = InstallScene();
  document->OnHomeAnswer(1);
  ObjectStateRegistry::HideAll();  // as the real scene's closing of the area does

  TheDocumentForms().bodyAreaSelection->CloseBox()->Click();
  ASSERT_NE(scene.Area(), nullptr);
  EXPECT_EQ(scene.Area()->moves.back(), "slice 77") << "the saved scene's slice";
  EXPECT_TRUE(ObjectStateRegistry::GetOrCreate(5000001)->ShowLeft) << "and its structures";
  EXPECT_FALSE(ObjectStateRegistry::GetOrCreate(5000001)->ShowRight);

  // A case chosen on the form has no saved scene to bring back.
  document->GoBodyAreaOnly("Male", "5");
  ObjectStateRegistry::HideAll();
  document->GoTumorSelected(-1, 5, 0, -1, -1);
  document->OnHomeAnswer(1);
  TheDocumentForms().bodyAreaSelection->CloseBox()->Click();
  EXPECT_FALSE(ObjectStateRegistry::GetOrCreate(5000001)->ShowLeft);
}

TEST_F(CaseFlowsTest, ABodyAreaIsAvailableWhenItsOutlineFileIsInstalled) {
  base.WriteFile("Viewer/Zodu/B5.zip.tiny", "x");
  base.WriteFile("Viewer/Zodu/B6.zip", "x");
  base.WriteFile("Viewer/Zodu/B7.zip", "x");
  base.WriteFile("Viewer/Zodu/B7.zip.tiny", "x");
  base.MakeFolder("Viewer/Zodu/B8.zip");  // a folder is no file
  EXPECT_TRUE(IsBodyAreaAvailable(5));
  EXPECT_TRUE(IsBodyAreaAvailable(6));
  EXPECT_TRUE(IsBodyAreaAvailable(7));
  EXPECT_FALSE(IsBodyAreaAvailable(8));
  EXPECT_FALSE(IsBodyAreaAvailable(9));
  EXPECT_FALSE(IsBodyAreaAvailable(-5));
}
