// The case start form without a window: the steps and what moves between them, the body-area
// number each toggle stands for, the tumour choices offered from a small tumour list, and what
// Finish hands to the document. Window 1024 x 768; DefaultFont DejaVu Sans Mono.
#include "tools/BodyAreaSelectionForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "atlasviews/Scene.h"
#include "atlas/TumorList.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/log_tail.h"
#include "support/RecordingSceneActions.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace case_start_form_test {

namespace {

// The fixture's window. The hover test further down builds its own windows, because it also needs
// other sizes.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
using Toggle = BodyAreaSelectionForm::BodyAreaToggle;

// Builds a record from plain values. The yes/no arguments are stored as 1 or 0, `start` goes to
// firstValue, `target` to secondValue and `sided` to flag. Those are the fields that the expected
// numbers in the tests below are read from.
std::shared_ptr<TumorRecord> Tumor(bool male, bool female, int32_t area, const std::string& site,
                                   const std::string& cell, const std::string& t, const std::string& n,
                                   int32_t start, int32_t target, bool midline, bool sided) {
  auto record = std::make_shared<TumorRecord>();
  record->forMale = male ? 1 : 0;
  record->forFemale = female ? 1 : 0;
  record->bodyArea = area;
  record->siteName = site;
  record->cellType = cell;
  record->tCategory = t;
  record->nCategory = n;
  record->firstValue = start;
  record->secondValue = target;
  record->midline = midline ? 1 : 0;
  record->flag = sided ? 1 : 0;
  return record;
}

// One call of the document's case start.
struct StartedCase {
  // The fields stand in the order of the link's arguments, so the fixture can fill them by
  // position. `female` is 0 or 1. `start` and `target` are -1 when no tumour is handed over.
  // `orientation` has the values of SideOrientation: 0 left, 1 right, 2 midline, -1 for no side.
  int32_t start, area, female, target, orientation;
  // EXPECT_EQ needs this to compare whole calls, so that one check covers all five values.
  bool operator==(const StartedCase& o) const {
    return start == o.start && area == o.area && female == o.female && target == o.target &&
           orientation == o.orientation;
  }
};
// GoogleTest prints a failed comparison with this; without it the values would show up as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const StartedCase& c) {
  return out << "(" << c.start << ", " << c.area << ", " << c.female << ", " << c.target << ", " << c.orientation
             << ")";
}

// The window position of the control's centre.
std::pair<int, int> CentreOf(Control& control) {
  // Starts at half the control's size, then adds the offsets of the control and its ancestors,
  // since each offset is relative to the parent. A 20 x 10 control at left 5, top 5 in a form at
  // 100, 100 under a root at 0, 0 gives x = 10 + 5 + 100 = 115 and y = 5 + 5 + 100 = 110.
  int x = control.GetWidth() / 2, y = control.GetHeight() / 2;
  for (Control* at = &control; at != nullptr; at = at->GetParent()) x += at->GetLeft(), y += at->GetTop();
  return {x, y};
}

// The labels in display order, so that a comparison checks the order and the absence of duplicates
// as well as the entries.
std::vector<std::string> Labels(DropDownBox& box) {
  std::vector<std::string> labels;
  for (const DropDownItem& item : box.Items()) labels.push_back(item.label);
  return labels;
}

// Fills the global tumour list before the form is shown, answers the form's question about
// installed areas from `installed_`, and collects in `started_` what Finish hands over. A test
// drives the form through clicks and choices and then reads the form or `started_`.
class CaseStartFormTest : public testing::Test {
 protected:
  CaseStartFormTest() {
    // Positions in this list matter, because TumorListIndex() is checked against them. The null
    // entry at position 2 must be skipped by the form but still counts, so Thymus has index 4 and
    // the size is 7. The start and target numbers are all different, so a started case shows which
    // record it came from.
    TheTumorList() = {
        Tumor(true, true, 2, "Lung", "Adenocarcinoma", "2", "0", 11, 12, false, true),
        Tumor(true, true, 2, "Lung", "Adenocarcinoma", "3", "1", 13, 14, false, true),
        nullptr,
        Tumor(true, true, 2, "Lung", "Squamous", "1", "0", 15, 16, true, true),
        Tumor(true, true, 2, "Thymus", "", "1", "", 17, 18, true, false),
        Tumor(true, false, 4, "Prostate", "Adenocarcinoma", "2", "0", 21, 22, true, false),
        Tumor(false, true, 6, "Ovary", "Serous", "3", "1", 23, 24, false, true),
    };
    // The link reads `installed_` when it is called, not when it is set. A test can therefore
    // assign another set and restart the form without setting the links again.
    form_.SetLinks({[this](int32_t n) { return installed_.count(n) > 0; },
                    [this](int32_t start, int32_t area, int32_t female, int32_t target, int32_t orientation) {
                      started_.push_back({start, area, female, target, orientation});
                    },
                    nullptr});
    form_.Show();
  }
  ~CaseStartFormTest() override {
    // The list and the index are global, so a later test would otherwise begin with this test's
    // tumours and choice.
    TheTumorList().clear();
    TumorListIndex() = 0;
  }

  // Chooses a row of the tumour list or an entry of a drop-down as the user's click does.
  static void Choose(DropDownBox& box, const std::string& label) {
    // Selecting the label is followed by the notification to the parent, through which the form
    // reacts and refills the boxes that depend on this one.
    box.SelectLabel(label);
    box.NotifyParent();
  }
  // Needs the form at step 0. Both clicks move on by themselves, so the form ends at step 2,
  // provided the area is enabled for this sex. With a disabled toggle it would stay at step 1.
  void ToTumorStep(CaseSex sex, Toggle area) {
    form_.SexToggle(sex).Click();
    form_.AreaToggle(area).Click();
  }

  // The order of these members counts: fonts, root control and toolkit state must exist before the
  // form is built on them, and they must outlive it. Members are destroyed in reverse order, so
  // the form goes before all three.
  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  BodyAreaSelectionForm form_{&root_, "BodyAreaSelectionForm", 100, 100, 500, 200, false};
  // Areas 3 and 7 are missing here; tests that need them assign their own set.
  std::set<int32_t> installed_{1, 2, 4, 5, 6};
  std::vector<StartedCase> started_;
};

// Walks forward to the tumour step, back to the start and then through Restart, checking buttons,
// captions and colours on the way.
TEST_F(CaseStartFormTest, ASexAndABodyAreaClickMoveThroughTheStepsAndBackKeepsThem) {
  EXPECT_EQ(form_.Text(), "Body Area Selection");
  EXPECT_EQ(form_.CurrentStep(), 0);
  EXPECT_TRUE(form_.NextButton().IsDisabled());
  EXPECT_TRUE(form_.BackButton().IsDisabled());
  EXPECT_TRUE(form_.FinishButton().IsDisabled());
  EXPECT_FALSE(form_.ResetButton().IsDisabled());
  // The caption colours show the progress: red for the current step, grey for one not reached yet,
  // white for one that is done.
  EXPECT_EQ(form_.StepLabel(0).TextColor(), (ColorRGBA{255, 0, 0, 255}));
  EXPECT_EQ(form_.StepLabel(1).TextColor(), (ColorRGBA{128, 128, 128, 255}));
  EXPECT_TRUE(form_.AreaToggle(Toggle::Chest).IsHidden());

  form_.SexToggle(CaseSex::Male).Click();
  EXPECT_EQ(form_.CurrentStep(), 1);
  EXPECT_EQ(form_.StepLabel(0).Text(), "  ~ Male");
  EXPECT_EQ(form_.StepLabel(0).TextColor(), (ColorRGBA{255, 255, 255, 255}));
  EXPECT_EQ(form_.StepLabel(1).TextColor(), (ColorRGBA{255, 0, 0, 255}));
  EXPECT_TRUE(form_.NextButton().IsDisabled()) << "no body area yet";
  EXPECT_TRUE(form_.FinishButton().IsDisabled());
  EXPECT_FALSE(form_.AreaToggle(Toggle::Chest).IsHidden());
  EXPECT_TRUE(form_.SexToggle(CaseSex::Male).IsHidden());

  form_.AreaToggle(Toggle::Chest).Click();
  EXPECT_EQ(form_.CurrentStep(), 2);
  EXPECT_EQ(form_.BodyAreaNumber(), 2);
  EXPECT_EQ(form_.StepLabel(1).Text(), "  ~ Chest");
  EXPECT_EQ(form_.StepLabel(2).TextColor(), (ColorRGBA{255, 0, 0, 255}));
  EXPECT_TRUE(form_.NextButton().IsDisabled());
  EXPECT_FALSE(form_.FinishButton().IsDisabled()) << "the tumour step may be skipped";
  // Prostate and Ovary belong to areas 4 and 6 and drop out. The three Lung records share one
  // entry.
  EXPECT_EQ(Labels(form_.TumorList()), (std::vector<std::string>{"Lung", "Thymus"}));
  // The entry carries the target of the first Lung record, 12; the later ones with 14 and 16 do
  // not replace it.
  EXPECT_EQ(form_.TumorList().Items()[0].value, "12");

  form_.BackButton().Click();
  EXPECT_EQ(form_.CurrentStep(), 1);
  EXPECT_TRUE(form_.AreaToggle(Toggle::Chest).IsChecked());
  EXPECT_FALSE(form_.NextButton().IsDisabled());
  form_.BackButton().Click();
  EXPECT_EQ(form_.CurrentStep(), 0);
  EXPECT_EQ(form_.CheckedSex(), CaseSex::Male);
  // The sex is still checked, so Next can be used without choosing it again.
  EXPECT_FALSE(form_.NextButton().IsDisabled());

  // Restart clears every choice.
  form_.NextButton().Click();
  // Restart is pressed at step 1, which Next has just reached, so that the return to step 0 is
  // tested too.
  form_.RestartButton().Click();
  EXPECT_EQ(form_.CurrentStep(), 0);
  EXPECT_EQ(form_.CheckedSex(), CaseSex::None);
  EXPECT_EQ(form_.StepLabel(0).Text(), "  ~ Choose Sex");
  EXPECT_EQ(form_.StepLabel(1).Text(), "  ~ Choose Body Area");
  EXPECT_TRUE(form_.NextButton().IsDisabled());
}

// A toggle's number depends on the sex and on what is installed. Brain is 5 when that area is
// there and 7 when only 7 is. Abdomen is 4 for a man and 6 for a woman, even with both installed.
// Chest gives 2 although only 3 is installed.
TEST_F(CaseStartFormTest, EachBodyAreaToggleStandsForItsInstalledArea) {
  const struct {
    CaseSex sex;
    Toggle toggle;
    std::set<int32_t> installed;
    int32_t number;
  } cases[] = {
      {CaseSex::Male, Toggle::Brain, {5, 7}, 5},       {CaseSex::Female, Toggle::Brain, {7}, 7},
      {CaseSex::Male, Toggle::HeadNeck, {1}, 1},       {CaseSex::Male, Toggle::Chest, {3}, 2},
      {CaseSex::Male, Toggle::Abdomen, {4}, 4},        {CaseSex::Female, Toggle::Pelvis, {6}, 6},
      {CaseSex::Female, Toggle::Abdomen, {4, 6}, 6},
  };
  for (const auto& c : cases) {
    // The set changes before Restart and the clicks, so that the toggles are enabled according to
    // the new row and not the one before.
    installed_ = c.installed;
    form_.Restart();
    ToTumorStep(c.sex, c.toggle);
    EXPECT_EQ(form_.CurrentStep(), 2) << static_cast<int>(c.toggle);
    EXPECT_EQ(form_.BodyAreaNumber(), c.number) << static_cast<int>(c.toggle);
  }
}

// A tooltip belongs to the control under the pointer: on both pages each icon, and each button of
// the row under them, becomes the hover control when the pointer rests on it.
TEST_F(CaseStartFormTest, TheIconUnderThePointerIsTheHoverControl) {
  ScriptedInput input;
  // Moves the pointer to the control's centre and returns the control that the toolkit then takes
  // as hovered.
  const auto hoverCentreOf = [&](Control& control) {
    const auto [x, y] = CentreOf(control);
    input.MoveTo(x, y);
    return Toolkit().Hover;
  };
  const auto expectHovered = [&](Control& control, const std::string& tooltip) {
    EXPECT_EQ(hoverCentreOf(control), &control) << control.Name();
    EXPECT_EQ(control.Tooltip(), tooltip);
  };
  expectHovered(form_.SexToggle(CaseSex::Male), "Male");
  expectHovered(form_.SexToggle(CaseSex::Female), "Female");
  // Next is still disabled here, as no sex is chosen, so a disabled button has to become the hover
  // control as well.
  for (Control* button : std::vector<Control*>{&form_.ResetButton(), &form_.NextButton()})
    EXPECT_EQ(hoverCentreOf(*button), button) << button->Name();
  // The area toggles are hidden until a sex is chosen, so this click must come before they can be
  // hovered.
  form_.SexToggle(CaseSex::Male).Click();
  const std::pair<Toggle, const char*> areas[] = {{Toggle::Brain, "Brain"},
                                                  {Toggle::HeadNeck, "Head and Neck"},
                                                  {Toggle::Chest, "Chest"},
                                                  {Toggle::Abdomen, "Abdomen"},
                                                  {Toggle::Pelvis, "Pelvis"}};
  for (const auto& [toggle, tooltip] : areas) expectHovered(form_.AreaToggle(toggle), tooltip);
  for (Control* button : std::vector<Control*>{&form_.BackButton(), &form_.RestartButton()})
    EXPECT_EQ(hoverCentreOf(*button), button) << button->Name();
}

// The same in larger windows, with the form centred as the document places it, on the first and a
// later visit: the pointer comes onto each icon from the neighbour on either side, and the icon is
// the hover control whose tooltip is the one drawn.
TEST(CaseStartFormHoverTest, TheIconUnderThePointerIsTheHoverControlInAnyWindowFromEitherSide) {
  // A plain test without the fixture, because root, toolkit state and form are built anew for each
  // window size.
  ScopedMonoFonts fonts;
  ScriptedInput input;
  const auto expectEachHoveredFromEitherSide = [&](const std::vector<Control*>& icons, const std::string& where) {
    for (size_t i = 0; i < icons.size(); ++i)
      for (const size_t from : {i - 1, i + 1}) {
        // For the first icon, i - 1 wraps round to the largest size_t, so this one comparison
        // drops both missing neighbours. With two icons, i = 0 keeps only 1, and i = 1 keeps only
        // 0.
        if (from >= icons.size()) continue;
        const auto [fromX, fromY] = CentreOf(*icons[from]);
        const auto [x, y] = CentreOf(*icons[i]);
        // The pointer rests on the neighbour first, so the hover has to pass from one icon to the
        // next instead of starting from an empty place.
        input.MoveTo(fromX, fromY);
        input.MoveTo(x, y);
        EXPECT_EQ(Toolkit().Hover, icons[i]) << where << ": " << icons[i]->Name() << " from " << icons[from]->Name();
      }
  };
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1024, 768}, {1280, 800}, {1500, 950}}) {
    const std::string window = std::to_string(width) + " x " + std::to_string(height);
    Control root{nullptr, "Document", 0, 0, width, height};
    ScopedGuiState gui{&root, width, height};
    BodyAreaSelectionForm form{&root, "BodyAreaSelectionForm", (height - 200) / 2, (width - 500) / 2, 500, 200, true};
    // Centres the form by the size it reports after construction, which need not be the 500 x 200
    // passed in.
    form.SetTop((height - form.GetHeight()) / 2);
    form.SetLeft((width - form.GetWidth()) / 2);
    // Each area counts as installed, so no toggle is disabled. The case start link can stay empty
    // because Finish is not pressed here.
    form.SetLinks({[](int32_t) { return true; }, nullptr, nullptr});
    for (const char* visit : {"first visit", "later visit"}) {
      // The qualified call runs Control's own Show, whatever the form's class defines. Restart
      // then brings the form to step 0, which the second visit needs because the first one ended
      // at step 1.
      form.Control::Show();
      form.Restart();
      expectEachHoveredFromEitherSide({&form.SexToggle(CaseSex::Male), &form.SexToggle(CaseSex::Female)},
                                      window + ", " + visit);
      form.SexToggle(CaseSex::Male).Click();
      std::vector<Control*> areas;
      // Relies on the toggles having the values 0 to 4 in their order on the page, since
      // neighbours in this list are taken as neighbours on the screen.
      for (int i = 0; i < 5; ++i) areas.push_back(&form.AreaToggle(static_cast<Toggle>(i)));
      expectEachHoveredFromEitherSide(areas, window + ", " + visit);
      form.Control::Hide();
    }
  }
}

// Area 4 serves Abdomen and Pelvis for a man, area 6 for a woman. That is why the same set {1, 2,
// 4, 5} enables all five toggles in the first row but not the last two in the second. In the third
// row Brain comes from 7 and Chest from 3, while Head and Neck has no area.
TEST_F(CaseStartFormTest, OnlyInstalledBodyAreasCanBeChosen) {
  const struct {
    CaseSex sex;
    std::set<int32_t> installed;
    std::vector<bool> enabled;  // Brain, Head and Neck, Chest, Abdomen, Pelvis
  } cases[] = {
      {CaseSex::Male, {1, 2, 4, 5}, {true, true, true, true, true}},
      {CaseSex::Female, {1, 2, 4, 5}, {true, true, true, false, false}},
      {CaseSex::Female, {3, 6, 7}, {true, false, true, true, true}},
      {CaseSex::Male, {}, {false, false, false, false, false}},
  };
  // The row with the empty set must stay last: the click after the loop needs Chest disabled, as
  // that row leaves it.
  for (const auto& c : cases) {
    installed_ = c.installed;
    form_.Restart();
    form_.SexToggle(c.sex).Click();
    ASSERT_EQ(form_.CurrentStep(), 1);
    for (size_t i = 0; i < c.enabled.size(); ++i)
      EXPECT_EQ(!form_.AreaToggle(static_cast<Toggle>(i)).IsDisabled(), c.enabled[i]) << i;
  }
  // A disabled toggle takes no click: the form stays at the body-area step.
  form_.AreaToggle(Toggle::Chest).Click();
  EXPECT_EQ(form_.CurrentStep(), 1);
}

TEST_F(CaseStartFormTest, TheDropDownsOfferWhatTheChosenTumourAllowsAndChooseSingleEntries) {
  ToTumorStep(CaseSex::Male, Toggle::Chest);
  EXPECT_TRUE(form_.SideBox().IsDisabled());
  Choose(form_.TumorList(), "Lung");
  EXPECT_FALSE(form_.SideBox().IsDisabled());
  // The sides are gathered from all Lung records: the sided ones give Right and Left, the Squamous
  // one with its midline mark adds Midline.
  EXPECT_EQ(Labels(form_.SideBox()), (std::vector<std::string>{"Right", "Left", "Midline"}));
  EXPECT_EQ(Labels(form_.CellTypeBox()), (std::vector<std::string>{"Adenocarcinoma", "Squamous"}));
  EXPECT_TRUE(form_.CellTypeBox().IsDisabled()) << "no side chosen yet";

  // "Left" filters nothing; then the cell type narrows the stages.
  Choose(form_.SideBox(), "Left");
  EXPECT_FALSE(form_.CellTypeBox().IsDisabled());
  Choose(form_.CellTypeBox(), "Adenocarcinoma");
  EXPECT_EQ(Labels(form_.TStageBox()), (std::vector<std::string>{"2", "3"}));
  // With two stages to choose from, nothing is selected in advance.
  EXPECT_EQ(form_.TStageBox().GetSelectedLabel(), "");
  Choose(form_.TStageBox(), "3");
  // T stage 3 leaves the record with the numbers 13 and 14, so its N stage is the single entry and
  // is selected at once.
  EXPECT_EQ(Labels(form_.NStageBox()), (std::vector<std::string>{"1"}));
  EXPECT_EQ(form_.NStageBox().GetSelectedLabel(), "1");

  // "Midline" keeps the midline record only, whose single cell type and stages are chosen at once.
  Choose(form_.SideBox(), "Midline");
  // The earlier Adenocarcinoma, 3 and 1 give way to the values of the one midline record. Each box
  // left with a single entry selects it, which in turn settles the next box.
  EXPECT_EQ(form_.CellTypeBox().GetSelectedLabel(), "Squamous");
  EXPECT_EQ(form_.TStageBox().GetSelectedLabel(), "1");
  EXPECT_EQ(form_.NStageBox().GetSelectedLabel(), "0");
  EXPECT_EQ(Labels(form_.CellTypeBox()), (std::vector<std::string>{"Squamous"}));

  // A new tumour empties the later choices.
  Choose(form_.TumorList(), "Thymus");
  EXPECT_EQ(Labels(form_.SideBox()), (std::vector<std::string>{"Midline"}));
  EXPECT_EQ(form_.SideBox().GetSelectedLabel(), "Midline") << "the only side";
}

TEST_F(CaseStartFormTest, FinishHandsTheChosenTumourToTheDocument) {
  // Created before the clicks, so that the messages written by Finish are caught.
  LogTail log;
  ToTumorStep(CaseSex::Male, Toggle::Chest);
  Choose(form_.TumorList(), "Lung");
  Choose(form_.SideBox(), "Right");
  Choose(form_.CellTypeBox(), "Adenocarcinoma");
  Choose(form_.TStageBox(), "3");
  form_.FinishButton().Click();
  ASSERT_EQ(started_.size(), 1u);
  // The choices lead to the record at position 1: start 13, area 2, not female, target 14, and
  // Right as orientation 1.
  EXPECT_EQ(started_[0], (StartedCase{13, 2, 0, 14, 1}));
  EXPECT_EQ(TumorListIndex(), 1);
  EXPECT_TRUE(form_.IsHidden());
  EXPECT_TRUE(log.Contains("Go Button (Tumor Selected)"));
  // The size in the message includes the null entry.
  EXPECT_TRUE(log.Contains("TumorListSize=7"));

  // Choices that no record fits hand over no tumour.
  form_.Show();
  // Finish has hidden the form with its choices made, so it is shown again and restarted before
  // the clicks from step 0.
  form_.Restart();
  ToTumorStep(CaseSex::Female, Toggle::Chest);
  Choose(form_.TumorList(), "Lung");
  Choose(form_.SideBox(), "Left");
  Choose(form_.CellTypeBox(), "Adenocarcinoma");  // the T stage stays open: two records fit
  form_.FinishButton().Click();
  ASSERT_EQ(started_.size(), 2u);
  // Start and target are -1 because no record was found, but the orientation still follows the
  // chosen side: Left gives 0.
  EXPECT_EQ(started_[1], (StartedCase{-1, 2, 1, -1, 0}));
  EXPECT_EQ(TumorListIndex(), -1);
}

// A tumour without a cell type offered the "-" entry, chosen at once, and Finish then looked for a
// record whose cell type is "-": no record matched and the tumour was never handed over. The "-"
// entry stands for no choice: Finish finds the record with the empty cell type.
TEST_F(CaseStartFormTest, TheDashEntryStandsForAnEmptyCellTypeOrStage) {
  ToTumorStep(CaseSex::Female, Toggle::Chest);
  // This one choice settles everything after it: Thymus has a single record, so side, cell type
  // and both stages each have one entry.
  Choose(form_.TumorList(), "Thymus");
  EXPECT_EQ(Labels(form_.CellTypeBox()), (std::vector<std::string>{"-"}));
  EXPECT_EQ(form_.CellTypeBox().GetSelectedLabel(), "-");
  EXPECT_EQ(form_.TStageBox().GetSelectedLabel(), "1") << "the record's T stage, not a second \"-\"";
  EXPECT_EQ(form_.NStageBox().GetSelectedLabel(), "-");
  form_.FinishButton().Click();
  ASSERT_EQ(started_.size(), 1u);
  // The record at position 4 gives start 17 and target 18; the side selected for it, Midline,
  // gives orientation 2.
  EXPECT_EQ(started_[0], (StartedCase{17, 2, 1, 18, 2}));
  EXPECT_EQ(TumorListIndex(), 4);
}

TEST_F(CaseStartFormTest, FinishWithoutATumourOpensTheBodyAreaOnly) {
  LogTail log;
  form_.SexToggle(CaseSex::Female).Click();
  form_.AreaToggle(Toggle::Pelvis).Click();
  form_.BackButton().Click();  // at step 1 with the body area checked
  // Finish needs a sex and a body area, not the tumour step, so it stays enabled after going back.
  ASSERT_FALSE(form_.FinishButton().IsDisabled());
  form_.FinishButton().Click();
  ASSERT_EQ(started_.size(), 1u);
  // No side was ever chosen, so the orientation is -1 here, unlike the 0 for Left with no matching
  // record.
  EXPECT_EQ(started_[0], (StartedCase{-1, 6, 1, -1, -1}));
  EXPECT_EQ(TumorListIndex(), -1);
  EXPECT_TRUE(form_.IsHidden());
  EXPECT_TRUE(log.Contains("Go Button (Only Body Area) (BodyArea=6)"));
}

TEST_F(CaseStartFormTest, ChangingTheSexKeepsTheBodyAreaNumberOfTheEarlierClick) {
  ToTumorStep(CaseSex::Male, Toggle::Abdomen);
  EXPECT_EQ(form_.BodyAreaNumber(), 4);
  form_.BackButton().Click();
  form_.BackButton().Click();
  // The area number was set by the click on Abdomen. Changing the sex keeps that toggle checked
  // and does not work the number out again, so it remains 4.
  form_.SexToggle(CaseSex::Female).Click();
  EXPECT_EQ(form_.CurrentStep(), 1);
  EXPECT_TRUE(form_.AreaToggle(Toggle::Abdomen).IsChecked());
  EXPECT_EQ(form_.BodyAreaNumber(), 4);
}

TEST_F(CaseStartFormTest, ResetClearsTheCurrentStepAndTheLaterOnes) {
  ToTumorStep(CaseSex::Male, Toggle::Chest);
  Choose(form_.TumorList(), "Lung");
  Choose(form_.SideBox(), "Right");
  form_.ResetButton().Click();
  EXPECT_EQ(form_.CurrentStep(), 2);
  EXPECT_EQ(form_.TumorList().GetSelectedLabel(), "");
  EXPECT_EQ(form_.SideBox().GetSelectedLabel(), "");
  EXPECT_TRUE(form_.SideBox().IsDisabled());
  // The list of tumours is still offered after the reset, because it depends on the sex and area
  // from the earlier steps.
  EXPECT_EQ(Labels(form_.TumorList()), (std::vector<std::string>{"Lung", "Thymus"}));
  EXPECT_TRUE(form_.AreaToggle(Toggle::Chest).IsChecked()) << "an earlier step keeps its choice";

  form_.BackButton().Click();
  // At step 1 the same button clears the body area, which blocks Next again, while the sex from
  // step 0 is kept.
  form_.ResetButton().Click();
  EXPECT_FALSE(form_.AreaToggle(Toggle::Chest).IsChecked());
  EXPECT_TRUE(form_.NextButton().IsDisabled());
  EXPECT_EQ(form_.CheckedSex(), CaseSex::Male);
}

TEST_F(CaseStartFormTest, TumorInformationOpensTheChosenTumoursPage) {
  // Declared before the scene, which holds a pointer to it, so that it is destroyed after the
  // scene.
  RecordingSceneActions actions;
  Scene scene;
  scene.SetActions(&actions);
  form_.SetScene(&scene);
  // A reference, not a copy, so that pages opened later in the test show up in it.
  const std::vector<int32_t>& opened = actions.openedPages;
  LogTail log;
  ToTumorStep(CaseSex::Male, Toggle::Chest);
  form_.TumorInformationButton().Click();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(log.Contains("Please select a tumor before requesting lookup information for it."));
  Choose(form_.TumorList(), "Lung");
  form_.TumorInformationButton().Click();
  EXPECT_EQ(opened, (std::vector<int32_t>{12})) << "the first Lung record's target";
  // The form belongs to the fixture and outlives this local scene, so it must let go of the
  // pointer before the scene is destroyed.
  form_.SetScene(nullptr);
}

// Tests the two matching rules without a form. RecordFitsChoice narrows the offers, so an empty
// choice fits every record; FindChosenTumor looks for the record to hand over and takes an empty
// choice literally.
TEST(TumorChoiceRules, RecordsFitTheChoicesMadeSoFar) {
  const auto lung = Tumor(true, false, 2, "Lung", "Adeno", "2", "0", 1, 2, false, true);
  const auto thymus = Tumor(true, true, 2, "Thymus", "", "1", "", 3, 4, true, false);
  // A choice lists sex, area, tumour, side, cell type, T and N stage. Without a sex both records
  // fit, and Left excludes neither, not even the midline Thymus. N stage "0" rules Thymus out,
  // because its own field is empty.
  const struct {
    TumorChoice choice;
    bool lungFits, thymusFits;
  } cases[] = {
      {{CaseSex::None, 2, "", "", "", "", ""}, true, true},
      {{CaseSex::Female, 2, "", "", "", "", ""}, false, true},
      {{CaseSex::Male, 3, "", "", "", "", ""}, false, false},
      {{CaseSex::Male, 2, "Lung", "", "", "", ""}, true, false},
      {{CaseSex::Male, 2, "", "Midline", "", "", ""}, false, true},
      {{CaseSex::Male, 2, "", "Left", "", "", ""}, true, true},
      {{CaseSex::Male, 2, "", "", "Adeno", "", ""}, true, false},
      {{CaseSex::Male, 2, "", "", "", "1", ""}, false, true},
      {{CaseSex::Male, 2, "", "", "", "", "0"}, true, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(RecordFitsChoice(*lung, cases[i].choice), cases[i].lungFits) << i;
    EXPECT_EQ(RecordFitsChoice(*thymus, cases[i].choice), cases[i].thymusFits) << i;
  }
  // Finishing, an empty staging choice matches only an empty field, and a sex must be chosen.
  const std::vector<std::shared_ptr<TumorRecord>> list{nullptr, lung, thymus};
  // The null at position 0 is skipped but counted, so Thymus is found at 2 and Lung at 1.
  EXPECT_EQ(FindChosenTumor(list, {CaseSex::Male, 2, "Thymus", "Midline", "", "1", ""}), 2);
  EXPECT_EQ(FindChosenTumor(list, {CaseSex::Male, 2, "Lung", "Right", "Adeno", "2", "0"}), 1);
  EXPECT_EQ(FindChosenTumor(list, {CaseSex::Male, 2, "Lung", "Midline", "Adeno", "2", "0"}), -1);
  // The T stage is left open, but the record has "2" there, so nothing is found, although
  // RecordFitsChoice would accept the same choice.
  EXPECT_EQ(FindChosenTumor(list, {CaseSex::Male, 2, "Lung", "Right", "Adeno", "", "0"}), -1);
  EXPECT_EQ(FindChosenTumor(list, {CaseSex::None, 2, "Thymus", "Midline", "", "1", ""}), -1);
  EXPECT_EQ(SideOrientation("Left"), 0);
  EXPECT_EQ(SideOrientation("Right"), 1);
  EXPECT_EQ(SideOrientation("Midline"), 2);
  // The placeholder entry counts as no side.
  EXPECT_EQ(SideOrientation("-"), -1);
}

}  // namespace

}  // namespace case_start_form_test
