// tools/BodyAreaSelectionForm.h
// The case start form "Body Area Selection": a three-step wizard that chooses the sex (step 0),
// the body area (step 1) and, optionally, a tumour site with its side, cell type and T and N stage
// (step 2) from the atlas scene's tumour list (atlas/TumorList.h, read when the form is made), and
// hands the choice to the document root through its links when Finish is pressed.
//
//   steps column        "CurrentStep" and one label per step: red the current step, white the
//                       steps done (with their choice), grey the steps to come
//   page                the current step's controls, right of the steps column
//   button row          "ButtonClear" (Reset), "ButtonBack", "ButtonNext", "ButtonFinish",
//                       "ButtonCancel" (Restart), under both
//
// Steps move forward by Next, and on their own after a sex or body-area click; back by Back; to 0
// by Restart. Finish is offered once a body area is checked. A choice that is cleared clears the
// choices of the later steps. The entries of the tumour list and the four drop-downs are the
// values of the records that still fit the choices (tools/TumorChoice.h); one that is the only
// entry of its drop-down is chosen at once.
//
// Made once by the document ("BodyAreaSelectionForm"), hidden at start; the document's Home answer
// shows it and calls Restart. Its close box, when it has one, hides it and asks the document for
// the case that was open before going home. Owns its controls and layouts; the links are copies.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "tools/TumorChoice.h"

class AutoLayout;
class Button;
class CheckBoxGroup;
class DropDownBox;
class Label;
class ListBox;
class PictureButton;
class PictureToggleButton;
class Slider;
class Scene;  // atlasviews/Scene.h
class Spacer;

// What the form needs of the document root, which the document installs when it makes the form.
struct CaseStartLinks {
  // Whether body area n's data is installed; empty while there is no document: the body-area
  // toggles are then left as they are.
  std::function<bool(int32_t number)> isBodyAreaAvailable;
  // Opens the case (start UID, body area, female flag, target UID, orientation); empty: nothing.
  std::function<void(int32_t startUid, int32_t bodyArea, int32_t female, int32_t targetUid, int32_t orientation)>
      startCase;
  // Reopens the case that was open before going home (the close box); empty: nothing.
  std::function<void()> previousCase;
};

class BodyAreaSelectionForm : public Form {
 public:
  enum Step : int32_t { kSexStep = 0, kBodyAreaStep = 1, kTumorStep = 2 };
  enum class BodyAreaToggle { Brain, HeadNeck, Chest, Abdomen, Pelvis };

  // Reads the tumour list, builds the three pages (the form grows to fit the largest) and shows
  // step 0 with nothing chosen; no edge resizes the form.
  BodyAreaSelectionForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                        int32_t height, bool hasCloseBox = false);
  ~BodyAreaSelectionForm() override;

  // The buttons, toggles and lists (see the file comment), the close box (hides the form, then
  // the previous case); other children go to the form.
  void OnChildActivated(Control* child) override;

  // Back to step 0 with nothing chosen.
  void Restart();
  void SetLinks(CaseStartLinks links) { links_ = std::move(links); }
  // The scene whose actions open a tumour's information page; not owned. None: no page opens.
  void SetScene(Scene* scene) { scene_ = scene; }

  int32_t CurrentStep() const { return step_; }
  // The atlas body area the body-area choice stands for; -1 until a body area is clicked, and
  // kept until the next body-area click.
  int32_t BodyAreaNumber() const { return bodyAreaNumber_; }
  CaseSex CheckedSex();
  // The choices as the lists show them now ("" for nothing chosen and for the "-" entry).
  TumorChoice Choice();

  Label& StepLabel(int32_t step) { return *stepLabels_[static_cast<size_t>(step)]; }
  PictureButton& ResetButton() { return *reset_; }
  PictureButton& BackButton() { return *back_; }
  PictureButton& NextButton() { return *next_; }
  PictureButton& FinishButton() { return *finish_; }
  PictureButton& RestartButton() { return *restart_; }
  PictureToggleButton& SexToggle(CaseSex sex) { return sex == CaseSex::Female ? *female_ : *male_; }
  PictureToggleButton& AreaToggle(BodyAreaToggle toggle) { return *areaToggles_[static_cast<size_t>(toggle)]; }
  ListBox& TumorList() { return *tumorList_; }
  DropDownBox& SideBox() { return *side_; }
  DropDownBox& CellTypeBox() { return *cellType_; }
  DropDownBox& TStageBox() { return *tStage_; }
  DropDownBox& NStageBox() { return *nStage_; }
  Button& TumorInformationButton() { return *information_; }

 private:
  // The lists of step 2 from the first that a change clears: the tumour list, then side, cell
  // type, T and N.
  enum ChoiceList : size_t { kTumorList = 0, kSideList, kCellTypeList, kTStageList, kNStageList, kChoiceLists };

  void BuildStepsAndButtons();
  void BuildSexPage();
  void BuildBodyAreaPage();
  void BuildTumorPage();
  // Shows the page of the current step with its labels and button states (see the .cpp).
  void ShowStep();
  // Lays the form out with the current page; grows it when the page needs more room.
  void LayOutPage();
  void OnReset();
  void OnNext();
  // A body-area toggle was clicked: the checked toggle's body area number, then on to step 2.
  void OnBodyAreaClicked();
  void UpdateBodyAreaAvailability();
  bool IsAvailable(int32_t number) const;
  // Empties the lists from `first` on.
  void EmptyChoicesFrom(size_t first);
  // Refills the lists from the records that fit the choices and chooses single entries.
  void RefreshTumorChoices();
  // The change of one list: the later lists are emptied and filled again.
  void OnChoiceChanged(size_t list);
  void FinishBodyAreaOnly();
  void FinishWithTumor();
  void StartCase(int32_t startUid, int32_t targetUid, int32_t orientation);
  void OpenTumorInformation();

  int32_t step_ = kSexStep;
  int32_t bodyAreaNumber_ = -1;
  CaseStartLinks links_;
  Scene* scene_ = nullptr;

  std::unique_ptr<Label> stepsHead_;
  std::array<std::unique_ptr<Label>, 3> stepLabels_;
  std::unique_ptr<PictureButton> reset_, back_, next_, finish_, restart_;

  std::unique_ptr<Label> sexPrompt_;
  std::unique_ptr<CheckBoxGroup> sexGroup_;  // before its members: they leave it when destroyed
  std::unique_ptr<PictureToggleButton> male_, female_;

  std::unique_ptr<Label> areaPrompt_;
  std::unique_ptr<CheckBoxGroup> areaGroup_;
  std::array<std::unique_ptr<PictureToggleButton>, 5> areaToggles_;

  std::unique_ptr<Label> tumorPrompt_;
  std::unique_ptr<ListBox> tumorList_;
  std::unique_ptr<Slider> scrollBar_;
  std::array<std::unique_ptr<Label>, 4> choiceLabels_;
  std::unique_ptr<DropDownBox> side_, cellType_, tStage_, nStage_;
  std::unique_ptr<Button> information_;
  std::unique_ptr<Spacer> columnGap_;  // centres the two columns beside the tumour list

  // The steps column, the button row, one page per step and one row (steps column and page) per step.
  std::vector<std::unique_ptr<AutoLayout>> layouts_;
  AutoLayout* stepsColumn_ = nullptr;
  AutoLayout* buttonRow_ = nullptr;
  std::array<AutoLayout*, 3> pages_{};
  std::array<AutoLayout*, 3> pageRows_{};
};
