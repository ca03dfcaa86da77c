/*
 * Leads the user through three steps, sex, body area and an optional tumour with its staging, and
 * ends by starting a case through the callbacks in links_. Clicks arrive in OnChildActivated;
 * those that change the step go through ShowStep, which sets the buttons, labels and visible page
 * from step_ and the checked toggles. The tumour list and its four drop-downs form a chain: a
 * change in one empties those after it, and RefreshTumorChoices refills them from the records that
 * fit. bodyAreaNumber_ has to be set before that refill, since a negative one turns automatic
 * choosing off.
 */
#include "tools/BodyAreaSelectionForm.h"

#include <algorithm>

#include "atlasviews/Scene.h"
#include "atlas/TumorList.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/CheckBoxGroup.h"
#include "gui/CursorShape.h"
#include "gui/FormChild.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kMargin = 7;
constexpr int32_t kTumorListWidth = 250;
constexpr int32_t kScrollBarWidth = 16;
constexpr int32_t kDropDownWidth = 175;
// Form::Layout keeps a form this far inside the window.
constexpr int32_t kWindowInset = 24;

constexpr int kResetPicture = 170, kBackPicture = 157, kNextPicture = 158, kFinishPicture = 177,
              kRestartPicture = 178;
constexpr int kMalePicture = 200, kFemalePicture = 202;
// Each body-area toggle shows picture n while unchecked and n + 1 while checked.
constexpr int kFirstAreaPicture = 210;

constexpr ColorRGBA kCurrentStepColor{255, 0, 0, 255};
constexpr ColorRGBA kDoneStepColor{255, 255, 255, 255};
constexpr ColorRGBA kComingStepColor{128, 128, 128, 255};

// The body-area toggles in BodyAreaToggle order: control name, tooltip, step label.
struct AreaToggleText {
  const char* name;
  const char* tooltip;
  const char* stepLabel;
};
constexpr std::array<AreaToggleText, 5> kAreaToggles{{
    {"ButtonBrain", "Brain", "  ~ Brain"},
    {"ButtonHeadNeck", "Head and Neck", "  ~ Head/Neck"},
    {"ButtonChest", "Chest", "  ~ Chest"},
    {"ButtonAbdomen", "Abdomen", "  ~ Abdomen"},
    {"ButtonPelvis", "Pelvis", "  ~ Pelvis"},
}};

// The entry offered when no record names a cell type or stage: it stands for "none chosen".
const DropDownItem kNoneEntry{"-", "0"};

// The selected label, or "" while nothing or the "none" entry is selected.
std::string ChosenText(DropDownBox& box) {
  const std::string label = box.GetSelectedLabel();
  // Label and value are both compared, so a record whose own text is "-" still counts as a choice:
  // RefreshTumorChoices adds it with the value "-", not "0".
  if (label == kNoneEntry.label && box.GetSelectedValue() == kNoneEntry.value) return "";
  return label;
}

void EnableIf(Control& control, bool enabled) {
  if (enabled) {
    control.Enable();
  } else {
    control.Disable();
  }
}
}  // namespace

BodyAreaSelectionForm::BodyAreaSelectionForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                                             int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  // The records come first, because the ShowStep and OnReset calls below fill the tumour lists
  // from them.
  LoadTumorList();
  SetText("Body Area Selection");
  // The order of the builders counts: BuildTumorPage takes the list's height from the Male button
  // and joins the steps column with the pages built before it.
  BuildStepsAndButtons();
  BuildSexPage();
  BuildBodyAreaPage();
  BuildTumorPage();
  for (auto& layout : layouts_) layout->AttachChildren();
  for (DropDownBox* box : {side_.get(), cellType_.get(), tStage_.get(), nStage_.get()}) box->Disable();
  // Once per page, so that the form fits the largest; a form never shrinks.
  for (int32_t page = kSexStep; page <= kTumorStep; ++page) {
    step_ = page;
    ShowStep();
  }
  // The loop ended on the tumour step, where OnReset would clear the tumour lists alone; from the
  // first step it clears the sex and the body area as well.
  step_ = kSexStep;
  OnReset();
  ShowStep();
  SetResizable(false, false, false, false);
  if (CloseBox() != nullptr) CloseBox()->SetTooltip("Back to the case that was open before.");
}

BodyAreaSelectionForm::~BodyAreaSelectionForm() = default;

void BodyAreaSelectionForm::BuildStepsAndButtons() {
  OwnChild(stepsHead_, "", this, "CurrentStep", 0, 0, 0, "Steps: ", kLabelLeft);
  OwnChild(stepLabels_[kSexStep], "", this, "LabelChooseSex", 0, 0, 0, "  ~ Choose Sex",
           kLabelLeft);
  OwnChild(stepLabels_[kBodyAreaStep], "", this, "LabelChooseBodyArea", 0, 0, 0,
           "  ~ Choose Body Area", kLabelLeft);
  OwnChild(stepLabels_[kTumorStep], "", this, "LabelChooseTumor", 0, 0, 0, "  ~ Choose Tumor",
           kLabelLeft);
  // layouts_ owns the layouts, and the members and locals keep plain pointers to them. These stay
  // valid while more layouts are added, because each layout is a heap object of its own and only
  // its unique_ptr may move.
  stepsColumn_ = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  stepsColumn_->AddAll({stepsHead_.get(), stepLabels_[0].get(), stepLabels_[1].get(), stepLabels_[2].get()});

  OwnChild(reset_, "", this, "ButtonClear", 0, 0, 0, 0, kResetPicture, kResetPicture, "Reset");
  OwnChild(back_, "", this, "ButtonBack", 0, 0, 0, 0, kBackPicture, kBackPicture, "Back");
  OwnChild(next_, "", this, "ButtonNext", 0, 0, 0, 0, kNextPicture, kNextPicture, "Next");
  OwnChild(finish_, "", this, "ButtonFinish", 0, 0, 0, 0, kFinishPicture, kFinishPicture, "Finish");
  OwnChild(restart_, "", this, "ButtonCancel", 0, 0, 0, 0, kRestartPicture, kRestartPicture,
           "Restart");
  buttonRow_ = layouts_.emplace_back(std::make_unique<HorizontalLayout>()).get();
  buttonRow_->AddAll({reset_.get(), Toolkit().DefaultSpacer, back_.get(), Toolkit().DefaultSpacer, next_.get(), Toolkit().DefaultSpacer,
                      finish_.get(), Toolkit().DefaultSpacer, restart_.get()});
}

void BodyAreaSelectionForm::BuildSexPage() {
  OwnChild(sexPrompt_, "", this, "LabelSex", 0, 0, 0, "Please choose a Sex to load:", kLabelLeft);
  OwnChild(sexGroup_, "", this, "SexGroup");
  OwnChild(male_, "Male", sexGroup_.get(), "ButtonMale", 0, 0, 0, 0, kMalePicture, kMalePicture + 1,
           "Male");
  OwnChild(female_, "Female", sexGroup_.get(), "ButtonFemale", 0, 0, 0, 0, kFemalePicture,
           kFemalePicture + 1, "Female");
  AutoLayout* toggles = layouts_.emplace_back(std::make_unique<HorizontalLayout>()).get();
  toggles->AddAll({male_.get(), Toolkit().DefaultSpacer, female_.get()});
  AutoLayout* page = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  page->AddAll({sexPrompt_.get(), Toolkit().DefaultSpacer});
  page->AddStretched(toggles);
  pages_[kSexStep] = page;
}

void BodyAreaSelectionForm::BuildBodyAreaPage() {
  OwnChild(areaPrompt_, "", this, "LabelBodyArea", 0, 0, 0,
           "Please select a body area which you would like to use:", kLabelLeft);
  OwnChild(areaGroup_, "", this, "BodyAreaGroup");
  AutoLayout* toggles = layouts_.emplace_back(std::make_unique<HorizontalLayout>()).get();
  for (size_t i = 0; i < kAreaToggles.size(); ++i) {
    // The pictures go in pairs: Chest, at index 2, gets 210 + 4 = 214 unchecked and 215 checked.
    const int picture = kFirstAreaPicture + 2 * static_cast<int>(i);
    OwnChild(areaToggles_[i], kAreaToggles[i].tooltip, areaGroup_.get(), kAreaToggles[i].name, 0, 0,
             0, 0, picture, picture + 1, "");
    if (i > 0) toggles->Add(Toolkit().DefaultSpacer);
    toggles->Add(areaToggles_[i].get());
  }
  AutoLayout* page = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  page->AddAll({areaPrompt_.get(), Toolkit().DefaultSpacer});
  page->AddStretched(toggles);
  pages_[kBodyAreaStep] = page;
}

void BodyAreaSelectionForm::BuildTumorPage() {
  const int32_t listHeight = male_->GetHeight();
  OwnChild(tumorList_, "", this, "Tumor", 0, 0, kTumorListWidth, listHeight);
  OwnChild(scrollBar_, "", this, "Scrollbar", 0, 0, kScrollBarWidth, listHeight, false);
  tumorList_->SetScrollBar(scrollBar_.get());
  const std::array<std::pair<const char*, const char*>, 4> captions{
      {{"LabelLeftRight", "Left/Right:"}, {"LabelCellType", "Cell Type:"}, {"LabelT", "T:"}, {"LabelN", "N:"}}};
  for (size_t i = 0; i < captions.size(); ++i)
    OwnChild(choiceLabels_[i], "", this, captions[i].first, 0, 0, 0, captions[i].second,
             kLabelLeft);
  OwnChild(side_, "", this, "LeftRight", 0, 0, kDropDownWidth);
  OwnChild(cellType_, "", this, "CellType", 0, 0, kDropDownWidth);
  OwnChild(tStage_, "", this, "TBox", 0, 0, kDropDownWidth);
  OwnChild(nStage_, "", this, "NBox", 0, 0, kDropDownWidth);
  OwnChild(information_, "", this, "ButtonTumorDescription", 0, 0, "Tumor Information");

  // The two columns are four lines high; the gap above them centres them beside the list.
  const int32_t columnHeight = 4 * side_->GetHeight();
  // With a list 200 high and drop-downs 24 high the gap is (200 - 96) / 2 = 52; columns taller
  // than the list get 0 instead of a negative height. Both columns hold this one spacer.
  columnGap_ = std::make_unique<Spacer>(nullptr, "ColumnGap", 0, 0, 0, std::max(0, (listHeight - columnHeight) / 2));
  AutoLayout* labels = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  labels->Add(columnGap_.get());
  for (auto& label : choiceLabels_) labels->Add(label.get());
  AutoLayout* boxes = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  boxes->AddAll({columnGap_.get(), side_.get(), cellType_.get(), tStage_.get(), nStage_.get()});
  // The row is filled before the prompt is made, because the prompt takes its width from it.
  AutoLayout* row = layouts_.emplace_back(std::make_unique<HorizontalLayout>()).get();
  row->AddAll({tumorList_.get(), scrollBar_.get(), Toolkit().DefaultSpacer});
  row->AddStretched(labels);
  row->Add(Toolkit().DefaultSpacer);
  row->AddStretched(boxes);

  // The prompt wraps to the width of the row under it.
  OwnChild(
      tumorPrompt_, "", this, "LabelTumor", 0, 0, row->GetWidth(),
      "Please pick a tumor site and complete staging information below (this step is optional):",
      kLabelLeft);
  AutoLayout* page = layouts_.emplace_back(std::make_unique<VerticalLayout>()).get();
  page->AddAll({tumorPrompt_.get(), Toolkit().DefaultSpacer});
  page->AddStretched(row);
  page->AddAll({Toolkit().DefaultSpacer, information_.get()});
  pages_[kTumorStep] = page;

  // The three rows share one steps column, which works because ShowStep puts a single row into the
  // content at a time.
  for (int32_t step = kSexStep; step <= kTumorStep; ++step) {
    AutoLayout* pageRow = layouts_.emplace_back(std::make_unique<HorizontalLayout>()).get();
    pageRow->AddStretched(stepsColumn_);
    pageRow->Add(Toolkit().QuadSpacer);
    pageRow->AddStretched(pages_[static_cast<size_t>(step)]);
    pageRows_[static_cast<size_t>(step)] = pageRow;
  }
}

// step 0   labels red, grey, grey   Back, Restart, Finish off; Next only with a sex checked
// step 1   white, red, grey         Next and Finish only with a body area checked
// step 2   white, white, red        the four drop-downs and Next off
// At steps 0 and 1 a disabled Next clears the choice of that step and of the later ones.
void BodyAreaSelectionForm::ShowStep() {
  // A step past the last wraps to the first: 3 % 3 is 0. The remainder of a negative number keeps
  // its sign, so -1 stays -1 and is caught by knownStep below, which keeps it from indexing the
  // page arrays.
  step_ %= 3;
  for (AutoLayout* page : pages_) page->Hide();
  // All are enabled first and each step then turns off what it cannot use, so no button state of
  // the previous step is carried over.
  for (PictureButton* button : {reset_.get(), back_.get(), next_.get(), restart_.get(), finish_.get()})
    button->Enable();
  const std::array<ColorRGBA, 3> colors =
      step_ == kSexStep        ? std::array<ColorRGBA, 3>{kCurrentStepColor, kComingStepColor, kComingStepColor}
      : step_ == kBodyAreaStep ? std::array<ColorRGBA, 3>{kDoneStepColor, kCurrentStepColor, kComingStepColor}
                               : std::array<ColorRGBA, 3>{kDoneStepColor, kDoneStepColor, kCurrentStepColor};
  for (size_t i = 0; i < stepLabels_.size(); ++i) stepLabels_[i]->SetTextColor(colors[i]);
  if (step_ == kSexStep) {
    back_->Disable();
    restart_->Disable();
    finish_->Disable();
    EnableIf(*next_, sexGroup_->GetChecked() != nullptr);
  } else if (step_ == kBodyAreaStep) {
    const bool checked = areaGroup_->GetChecked() != nullptr;
    EnableIf(*next_, checked);
    EnableIf(*finish_, checked);
  } else if (step_ == kTumorStep) {
    for (DropDownBox* box : {side_.get(), cellType_.get(), tStage_.get(), nStage_.get()}) box->Disable();
    next_->Disable();
  }
  const bool knownStep = step_ >= kSexStep && step_ <= kTumorStep;
  if (knownStep) pages_[static_cast<size_t>(step_)]->Show();
  // Without a choice on this page, choices made on later pages have lost their basis. OnReset does
  // not call ShowStep, so this cannot loop, and it runs before the labels below are written, so
  // that they show the cleared state.
  if ((step_ == kSexStep || step_ == kBodyAreaStep) && next_->IsDisabled()) OnReset();

  const CaseSex sex = CheckedSex();
  stepLabels_[kSexStep]->SetText(sex == CaseSex::Male     ? "  ~ Male"
                                 : sex == CaseSex::Female ? "  ~ Female"
                                                          : "  ~ Choose Sex");
  std::string areaText = "  ~ Choose Body Area";
  // A toggle and its texts share an index, so areaToggles_ and kAreaToggles must stay in the same
  // order.
  for (size_t i = 0; i < areaToggles_.size(); ++i)
    if (areaGroup_->GetChecked() == areaToggles_[i].get()) areaText = kAreaToggles[i].stepLabel;
  stepLabels_[kBodyAreaStep]->SetText(areaText);

  stepsColumn_->Show();
  buttonRow_->Show();
  VerticalLayout* column = Content();
  column->RemoveAll();
  if (knownStep) column->AddStretched(pageRows_[static_cast<size_t>(step_)]);
  column->Add(Toolkit().DefaultSpacer);
  column->AddStretched(buttonRow_);
  LayOutPage();
}

// Placed on every step change: the pages differ in height, and the button row follows the page.
void BodyAreaSelectionForm::LayOutPage() {
  // This pass arranges the new page so that its size can be read below; the one at the end places
  // it again in the enlarged form.
  Layout(kMargin, kMargin);
  // Lists and drop-downs answer no minimum width, so Form::Layout alone would not make room for them.
  const WindowState& window = Toolkit().Window;
  // Content 700 wide asks for 700 + 2 * 7 = 714, but in a window 720 wide it gets no more than 720
  // - 24 = 696.
  const int32_t wanted = std::min(Content()->GetWidth() + 2 * kMargin, window.Width - kWindowInset);
  const int32_t wantedHeight =
      std::min(Content()->GetHeight() + 2 * kMargin + kTitleBarHeight, window.Height - kWindowInset);
  if (wanted <= GetWidth() && wantedHeight <= GetHeight()) return;
  SetWidth(std::max(GetWidth(), wanted));
  SetHeight(std::max(GetHeight(), wantedHeight));
  Layout(kMargin, kMargin);
}

void BodyAreaSelectionForm::Restart() {
  // Set before OnReset, which decides by step_ how much to clear.
  step_ = kSexStep;
  OnReset();
  ShowStep();
  OnReset();
  ShowStep();
}

CaseSex BodyAreaSelectionForm::CheckedSex() {
  const CheckBox* checked = sexGroup_->GetChecked();
  if (checked == nullptr) return CaseSex::None;
  // The group holds just these two toggles, so a checked one that is not Male is Female; a third
  // toggle would be taken for Female here.
  return checked == male_.get() ? CaseSex::Male : CaseSex::Female;
}

// Reads the selections as they stand in the controls. A "-" entry of cell type, T or N comes out
// as an empty string; site and side are never given such an entry and are read directly.
TumorChoice BodyAreaSelectionForm::Choice() {
  TumorChoice choice;
  choice.sex = CheckedSex();
  choice.bodyArea = bodyAreaNumber_;
  choice.site = tumorList_->GetSelectedLabel();
  choice.side = side_->GetSelectedLabel();
  choice.cellType = ChosenText(*cellType_);
  choice.tStage = ChosenText(*tStage_);
  choice.nStage = ChosenText(*nStage_);
  return choice;
}

// Maps each child to its action. The area toggles are looked for last and return before the base
// call, so that Form gets just the children this form does not handle itself, and the close box.
void BodyAreaSelectionForm::OnChildActivated(Control* child) {
  if (child == reset_.get()) {
    OnReset();
  } else if (child == back_.get()) {
    // Going back keeps the choices as long as the page reached still has its own; the tumour lists
    // are emptied when OnNext arrives at their page again.
    step_ -= 1;
    ShowStep();
  } else if (child == next_.get()) {
    OnNext();
  } else if (child == restart_.get()) {
    Restart();
  } else if (child == finish_.get()) {
    // The site alone decides how the case starts, because the drop-downs after it stay disabled
    // until a site is chosen.
    if (!tumorList_->GetSelectedLabel().empty()) {
      FinishWithTumor();
    } else {
      FinishBodyAreaOnly();
    }
    SetHoverControl(nullptr);
  } else if (child == male_.get() || child == female_.get()) {
    // ShowStep enables Next for the newly checked sex, so it has to run before the click that
    // moves on to the body areas.
    ShowStep();
    next_->Click();
  } else if (child == tumorList_.get()) {
    OnChoiceChanged(kTumorList);
  } else if (child == side_.get()) {
    OnChoiceChanged(kSideList);
  } else if (child == cellType_.get()) {
    OnChoiceChanged(kCellTypeList);
  } else if (child == tStage_.get()) {
    OnChoiceChanged(kTStageList);
  } else if (child == nStage_.get()) {
    OnChoiceChanged(kNStageList);
  } else if (child == information_.get()) {
    OpenTumorInformation();
  } else if (child != nullptr && child == CloseBox()) {
    Form::OnChildActivated(child);
    if (links_.previousCase) links_.previousCase();
  } else {
    for (const auto& toggle : areaToggles_) {
      if (child == toggle.get()) {
        OnBodyAreaClicked();
        return;
      }
    }
    Form::OnChildActivated(child);
  }
}

// Reset clears the current step's choice and the later ones; the step stays.
void BodyAreaSelectionForm::OnReset() {
  // The conditions overlap: step 0 runs all three blocks, step 1 the last two and step 2 the last
  // one.
  if (step_ == kSexStep) {
    sexGroup_->SetChecked(nullptr);
    next_->Disable();
  }
  if (step_ == kSexStep || step_ == kBodyAreaStep) {
    areaGroup_->SetChecked(nullptr);
    if (step_ == kBodyAreaStep) next_->Disable();
  }
  if (step_ >= kSexStep && step_ <= kTumorStep) {
    EmptyChoicesFrom(kTumorList);
    RefreshTumorChoices();
    if (step_ == kTumorStep) next_->Disable();
  }
}

void BodyAreaSelectionForm::OnNext() {
  step_ += 1;
  if (step_ == kBodyAreaStep) {
    if (areaGroup_->GetChecked() == nullptr) OnReset();
    // Worked out on each arrival, because Abdomen and Pelvis depend on the sex, which may have
    // changed since the last visit.
    UpdateBodyAreaAvailability();
  } else if (step_ == kTumorStep) {
    // The lists are refilled for the sex and area now chosen while their page is still hidden, so
    // no "-" entry is added yet. ShowStep then shows the page with the drop-downs disabled until a
    // tumour is picked.
    EmptyChoicesFrom(kTumorList);
    RefreshTumorChoices();
  }
  ShowStep();
}

// Brain         5 when installed, else 7 when installed, else unchanged
// Head/Neck     1
// Chest         2
// Abdomen,      4 for Male, 6 for Female, else unchanged
// Pelvis
// none checked  -1
void BodyAreaSelectionForm::OnBodyAreaClicked() {
  const CheckBox* checked = areaGroup_->GetChecked();
  const CaseSex sex = CheckedSex();
  if (checked == nullptr) {
    bodyAreaNumber_ = -1;
  } else if (checked == &AreaToggle(BodyAreaToggle::Brain)) {
    if (IsAvailable(5)) {
      bodyAreaNumber_ = 5;
    } else if (IsAvailable(7)) {
      bodyAreaNumber_ = 7;
    }
  } else if (checked == &AreaToggle(BodyAreaToggle::HeadNeck)) {
    bodyAreaNumber_ = 1;
  } else if (checked == &AreaToggle(BodyAreaToggle::Chest)) {
    bodyAreaNumber_ = 2;
  } else if (sex == CaseSex::Male) {
    bodyAreaNumber_ = 4;
  } else if (sex == CaseSex::Female) {
    bodyAreaNumber_ = 6;
  }
  // The number is settled by now, as the refill below reads it through Choice. ShowStep turns Next
  // on for the checked area before Next is clicked at the end.
  ShowStep();
  EmptyChoicesFrom(kTumorList);
  RefreshTumorChoices();
  next_->Click();
}

// Also false when no callback is set; a click on Brain then leaves the number as it was.
bool BodyAreaSelectionForm::IsAvailable(int32_t number) const {
  return links_.isBodyAreaAvailable && links_.isBodyAreaAvailable(number);
}

void BodyAreaSelectionForm::UpdateBodyAreaAvailability() {
  // Without the callback nothing is known about installed areas, so the toggles are left as they
  // are instead of all being disabled.
  if (!links_.isBodyAreaAvailable) return;
  for (auto& toggle : areaToggles_) toggle->Disable();
  const CaseSex sex = CheckedSex();
  EnableIf(AreaToggle(BodyAreaToggle::HeadNeck), IsAvailable(1));
  EnableIf(AreaToggle(BodyAreaToggle::Chest), IsAvailable(2) || IsAvailable(3));
  // One flag serves Abdomen and Pelvis: with Male checked and 6 installed but not 4, both stay
  // off.
  const bool lowerBody = (IsAvailable(4) && sex == CaseSex::Male) || (IsAvailable(6) && sex == CaseSex::Female);
  EnableIf(AreaToggle(BodyAreaToggle::Abdomen), lowerBody);
  EnableIf(AreaToggle(BodyAreaToggle::Pelvis), lowerBody);
  EnableIf(AreaToggle(BodyAreaToggle::Brain), IsAvailable(5) || IsAvailable(7));
}

void BodyAreaSelectionForm::EmptyChoicesFrom(size_t first) {
  // The order must match the indices kTumorList to kNStageList, which callers pass as first. An
  // index past the end clears nothing, as after a change of N, the last list.
  const std::array<DropDownBox*, kChoiceLists> lists{tumorList_.get(), side_.get(), cellType_.get(), tStage_.get(),
                                                     nStage_.get()};
  for (size_t i = first; i < lists.size(); ++i) lists[i]->Clear();
}

// The changed list keeps its own entries, so the user can still switch to another: picking a cell
// type empties T and N only.
void BodyAreaSelectionForm::OnChoiceChanged(size_t list) {
  EmptyChoicesFrom(list + 1);
  RefreshTumorChoices();
}

// 1. Each drop-down is enabled only while the one before it is enabled and has a choice (side:
//    while a tumour is chosen).
// 2. The drop-downs of a page not shown are emptied.
// 3. Every record that fits the choices adds its site, sides ("Right", "Left", then "Midline"),
//    cell type and stages, each label once and no empty label.
// 4. With a body area: a drop-down with a single entry chooses it, and a new choice is handled as
//    the user's; cell type, T and N offer the "-" entry when no record names one.
void BodyAreaSelectionForm::RefreshTumorChoices() {
  // The order of the four lines matters, since each reads the state the line before has just set.
  // Without a tumour the side goes off, and through IsDisabled that reaches cell type, T and N
  // even if they still hold a selection.
  const auto applyEnabling = [this] {
    EnableIf(*side_, !tumorList_->GetSelectedLabel().empty());
    EnableIf(*cellType_, !side_->GetSelectedLabel().empty() && !side_->IsDisabled());
    EnableIf(*tStage_, !cellType_->GetSelectedLabel().empty() && !cellType_->IsDisabled());
    EnableIf(*nStage_, !tStage_->GetSelectedLabel().empty() && !tStage_->IsDisabled());
  };
  applyEnabling();
  // These labels are read before the hidden lists are cleared. Read afterwards, a hidden list with
  // a single entry would look newly chosen in every nested refresh, and the calls through
  // OnChoiceChanged would not end.
  const std::string sideBefore = side_->GetSelectedLabel();
  const std::string cellTypeBefore = cellType_->GetSelectedLabel();
  const std::string tStageBefore = tStage_->GetSelectedLabel();
  for (DropDownBox* box : {side_.get(), cellType_.get(), tStage_.get(), nStage_.get()})
    if (box->IsHidden()) box->Clear();

  // Taken after the clearing, so that old selections in hidden drop-downs do not narrow the
  // records.
  const TumorChoice choice = Choice();
  for (const std::shared_ptr<TumorRecord>& record : TheTumorList()) {
    if (!record || !RecordFitsChoice(*record, choice)) continue;
    // Entries join what the lists already hold, so a list that was not emptied keeps its other
    // entries, and AddUniqueItem keeps repeated refreshes from doubling them.
    tumorList_->AddUniqueItem({record->siteName, IntToString(record->secondValue)});
    if (record->flag != 0) {
      side_->AddUniqueItem({kSideRight, kSideRight});
      side_->AddUniqueItem({kSideLeft, kSideLeft});
    }
    if (record->midline != 0) side_->AddUniqueItem({kSideMidline, kSideMidline});
    cellType_->AddUniqueItem({record->cellType, record->cellType});
    tStage_->AddUniqueItem({record->tCategory, record->tCategory});
    nStage_->AddUniqueItem({record->nCategory, record->nCategory});
  }

  // Without a body area nothing is chosen for the user. The enabling is worked out again because
  // clearing the hidden lists may have dropped selections it was based on.
  if (bodyAreaNumber_ < 0) {
    applyEnabling();
    return;
  }
  if (side_->Count() == 1) {
    side_->SelectFirst();
    // OnChoiceChanged calls this method again. There the side is already selected and equals the
    // label read at the start, so the nested call passes this point and goes on to the later
    // lists.
    if (side_->GetSelectedLabel() != sideBefore) OnChoiceChanged(kSideList);
  }
  // Cell type and T: a new single choice empties the later lists and refreshes once more.
  const auto chooseSingle = [this](DropDownBox& box, const std::string& before, size_t list) {
    // The "-" entry keeps the chain going: when no fitting record names a T category, "-" is added
    // and chosen, and as its label is not empty the nested refresh enables N, while Choice still
    // reports T as "".
    if (!box.IsHidden() && box.Count() == 0) box.AddItem(kNoneEntry);
    if (box.Count() != 1) return;
    box.SelectFirst();
    if (box.GetSelectedLabel() != before) OnChoiceChanged(list);
  };
  chooseSingle(*cellType_, cellTypeBefore, kCellTypeList);
  chooseSingle(*tStage_, tStageBefore, kTStageList);
  // N ends the chain, so choosing its single entry empties no other list and needs no further
  // refresh.
  if (!nStage_->IsHidden() && nStage_->Count() == 0) nStage_->AddItem(kNoneEntry);
  if (nStage_->Count() == 1) nStage_->SelectFirst();
}

// The common end of both finish paths. A uid or orientation of -1 stands for none, the female flag
// is 1 for anything but Male, and the form is hidden even when no callback is set.
void BodyAreaSelectionForm::StartCase(int32_t startUid, int32_t targetUid, int32_t orientation) {
  const int32_t female = CheckedSex() == CaseSex::Male ? 0 : 1;
  if (links_.startCase) links_.startCase(startUid, bodyAreaNumber_, female, targetUid, orientation);
  Hide();
  SetCursorShape(kArrowCursor);
}

void BodyAreaSelectionForm::FinishBodyAreaOnly() {
  LogBegin("Go Button (Only Body Area)");
  // Set before StartCase, so that the callback does not find the index of a tumour chosen for an
  // earlier case.
  TumorListIndex() = -1;
  StartCase(-1, -1, -1);
  LogEnd("Go Button (Only Body Area) (BodyArea=" + IntToString(bodyAreaNumber_) + ")");
}

void BodyAreaSelectionForm::FinishWithTumor() {
  LogBegin("Go Button (Tumor Selected)");
  const std::vector<std::shared_ptr<TumorRecord>>& list = TheTumorList();
  Log("TumorListSize=" + IntToString(static_cast<int32_t>(list.size())));
  const int32_t index = FindChosenTumor(list, Choice());
  TumorListIndex() = index;
  // A negative index and an empty list entry both leave record null; the case then starts with -1
  // for both uids but still with the orientation of the chosen side.
  const TumorRecord* record = index >= 0 ? list[static_cast<size_t>(index)].get() : nullptr;
  StartCase(record != nullptr ? record->firstValue : -1, record != nullptr ? record->secondValue : -1,
            SideOrientation(side_->GetSelectedValue()));
  LogEnd("Go Button (Tumor Selected)");
}

void BodyAreaSelectionForm::OpenTumorInformation() {
  const std::string site = tumorList_->GetSelectedLabel();
  if (site.empty()) {
    ShowMessageBox("Please select a tumor before requesting lookup information for it.", "Tumor Selection Error");
    return;
  }
  for (const std::shared_ptr<TumorRecord>& record : TheTumorList()) {
    // Several records can share a site name; the first one supplies the page, and the search ends
    // there with or without a scene.
    if (!record || record->siteName != site) continue;
    if (scene_ != nullptr) scene_->Actions().OpenStructurePage(record->secondValue);
    return;
  }
}
