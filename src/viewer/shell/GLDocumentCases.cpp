// Opening and closing a case: a body area with or without a tumour, and the answers to the master
// form's Home and Quit questions.
#include "atlas/ObjectStateRegistry.h"
#include "atlas/TumorList.h"
#include "atlasviews/WindowHistogram.h"
#include "atlasviews/WindowingForm.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "gui/CursorShape.h"
#include "gui/DropDownBox.h"
#include "gui/MessageBoxForm.h"
#include "gui/ToolkitContext.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/GLDocument.h"
#include "atlasviews/Scene.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyForm.h"
#include "viewer/shell/AreaOfInterestForm.h"
#include "viewer/shell/AreaOfInterestPreviewForm.h"
#include "tools/BodyAreaSelectionForm.h"
#include "tools/InfoForm.h"
#include "tools/OpacityForm.h"
#include "tools/SearchForm.h"

namespace {
constexpr int kYes = 1;
constexpr int kNo = 2;
constexpr int32_t kFormMargin = 7;

// The form's direct child of that name, or none.
Control* ChildNamed(Control* form, const std::string& name) {
  if (form == nullptr) return nullptr;
  for (Control* child : form->Children())
    if (child != nullptr && child->Name() == name) return child;
  return nullptr;
}

// Presses the form's child of that name as a user would (nothing when there is none).
void PressChild(Control* form, const std::string& name) {
  if (Control* child = ChildNamed(form, name)) child->Click();
}

// The info panel's title for the chosen tumour; "" when the index points at no entry.
std::string InfoPanelTitle(int32_t target_sex) {
  const std::vector<std::shared_ptr<TumorRecord>>& list = TheTumorList();
  const int32_t index = TumorListIndex();
  if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[index]) return "";
  return std::string(target_sex != 0 ? "Female" : "Male") + " " + TumorStagingText(*list[index]);
}
}  // namespace

void GLDocument::GoBodyAreaOnly(const std::string& sex, const std::string& body_area) {
  if (!IsInteger(body_area)) return;
  DocumentForms& forms = TheDocumentForms();
  // Opening another area closes the open case: the master form's Home button asks the Home
  // question, and this flow answers it Yes on the message box itself.
  const bool was_open = caseOpen;
  PressChild(forms.search, "Home");
  if (was_open) PressChild(TheMessageBox(), "Button_YES");
  caseOpen = false;
  Toolkit().Window.GuiAlpha = 255;

  LogBegin("Go Button (Only Body Area)");
  GoTumorSelected(-1, ToInt(body_area), 0, -1, -1);
  lastCase.bodyAreaOnly = true;
  LogEnd("Go Button (Only Body Area) (BodyArea=" + body_area + ")");

  const Scene* dazo = scene_.get();
  if (dazo == nullptr || dazo->CurrentBodyArea() == nullptr || !dazo->Settings()) return;
  if (forms.key != nullptr) forms.key->Hide();
  if (forms.info != nullptr) forms.info->Control::Hide();
  if (forms.opacity != nullptr) forms.opacity->Hide();
  if (forms.windowing != nullptr) forms.windowing->Hide();
  if (forms.areaOfInterest == nullptr) return;
  if (auto* list = dynamic_cast<DropDownBox*>(ChildNamed(forms.areaOfInterest, "BodyAreaSelection")))
    list->SelectValue(body_area);
  forms.areaOfInterest->Hide();
  PressChild(forms.areaOfInterest, "ClearArea");
  ObjectStateRegistry::ClearHighlight(false, actions_);
  ObjectStateRegistry::HideAll();
  Layout(kFormMargin, kFormMargin);
  forms.areaOfInterest->Show();
  SetCursorShape(kArrowCursor);
}

void GLDocument::GoTumorSelected(int32_t global_risk_uid, int32_t body_area, int32_t target_sex, int32_t target_uid,
                                 int32_t data_orientation) {
  Scene* dazo = scene_.get();
  if (dazo == nullptr) {
    Log("Missing Dazo!");
    return;
  }
  GlobalRiskUID = global_risk_uid;
  TumorModeTargetUID = target_uid;
  TumorModeDataOrientation = data_orientation;
  TumorModeTargetSex = target_sex;
  Log("GlobalRiskUID=" + IntToString(GlobalRiskUID));
  Log("TumorModeTargetUID=" + IntToString(TumorModeTargetUID));
  Log("TumorListIndex=" + IntToString(TumorListIndex()));
  Log("TumorModeDataOrientation=" + IntToString(TumorModeDataOrientation));
  Log("TumorModeTargetSex=" + IntToString(TumorModeTargetSex));

  ObjectStateRegistry::HideAll();
  dazo->LoadBodyArea(body_area);
  dazo->ChangeBodyArea(body_area);
  // The orientation names the patient's side (0 left, 1 right, 2 both; anything else neither); the
  // side flags name halves of the view, which shows the patient's right on its left ("R"). So the
  // patient's left is the view's right half.
  SetObjectVisibility(ObjectStateRegistry::GetOrCreate(target_uid), true, true,
                      data_orientation == 1 || data_orientation == 2, data_orientation == 0 || data_orientation == 2);
  BodyArea* area = dazo->CurrentBodyArea();
  const int32_t area_number = area != nullptr ? area->Number : -1;
  Log("BodyAreaNumber=" + IntToString(area_number));
  if (area != nullptr) {
    area->GoToSlice((area->FirstSliceNumber() + area->LastSliceNumber()) / 2);
    area->FindSlice(target_uid);
  }

  LogBegin("Go Button (Tumor Selected): Form Resetup");
  DocumentForms& forms = TheDocumentForms();
  if (forms.info != nullptr) {
    forms.info->title = InfoPanelTitle(target_sex);
    Log("InfoFormTitle='" + forms.info->title + "'");
    forms.info->SetBodyArea(area_number);
    forms.info->Control::Show();
  }
  if (forms.key != nullptr) {
    forms.key->Reset();
    forms.key->SetTop(Toolkit().Window.Height - forms.key->GetHeight());
    // The key panel, with its way to the alignment tool, belongs to a case with a tumour; without
    // one, neither the panel nor its tab shows.
    if (GlobalRiskUID != -1)
      forms.key->Control::Show();
    else
      forms.key->Hide();
  }
  if (forms.opacity != nullptr) forms.opacity->Control::Show();
  if (forms.windowing != nullptr)
    if (WindowHistogram* histogram = forms.windowing->Histogram()) histogram->OnClearTransferFunction("");
  LogEnd("Go Button (Tumor Selected): Form Resetup");
  caseOpen = true;
  caseStartWanted = false;
  lastCase = {false, global_risk_uid, body_area, target_sex, target_uid, data_orientation, TumorListIndex()};
  anyCaseOpened = true;
}

void GLDocument::OnHomeAnswer(int result) {
  if (result == kNo) {
    Log("User Canceled Going Home");
    return;
  }
  if (result != kYes) return;
  Log("User Selected To Go Home");
  HideAllForms(this);
  DocumentForms& forms = TheDocumentForms();
  if (forms.info != nullptr) {
    forms.info->firstTumorStartUID = -1;
    forms.info->firstTumorDataOrientation = -1;
    forms.info->title.clear();
  }
  if (forms.bodyAreaSelection != nullptr) {
    forms.bodyAreaSelection->Control::Show();
    forms.bodyAreaSelection->Restart();
  }
  if (forms.search != nullptr) forms.search->Control::Show();
  if (forms.areaOfInterest != nullptr) forms.areaOfInterest->Control::Show();
  if (scene_) scene_->ChangeBodyArea(-1);
  if (forms.windowing != nullptr) forms.windowing->Hide();
  TumorListIndex() = 0;
  TumorModeDataOrientation = -1;
  caseOpen = false;
  // Without this the next update pass would hide the form again and leave an empty window.
  caseStartWanted = forms.bodyAreaSelection != nullptr;
}

void GLDocument::ReopenPreviousCase() {
  if (!anyCaseOpened) return;
  Log("User Asked For The Previous Case");
  const OpenedCase previous = lastCase;
  if (BodyAreaSelectionForm* caseStart = TheDocumentForms().bodyAreaSelection) caseStart->Control::Hide();
  if (previous.bodyAreaOnly) {
    GoBodyAreaOnly(previous.targetSex != 0 ? "Female" : "Male", IntToString(previous.bodyArea));
    if (previous.savedScene) lastCase.savedScene = OpenSavedScene(previous.bodyArea);
    return;
  }
  TumorListIndex() = previous.tumorListIndex;
  GoTumorSelected(previous.globalRiskUid, previous.bodyArea, previous.targetSex, previous.targetUid,
                  previous.dataOrientation);
}

void GLDocument::OnQuitAnswer(int result) {
  if (result == kYes) {
    Log("User Selected To Quit");
    Toolkit().Window.Running = false;
  } else if (result == kNo) {
    Log("User Canceled Quitting");
  }
}

bool IsBodyAreaAvailable(int64_t number) {
  const std::string stem = BaseFolder() + "/Viewer/Zodu/B" + Int64ToString(number) + ".zip";
  return FileExists(stem) || FileExists(stem + ".tiny");
}

std::string TumorStagingText(const TumorRecord& entry) {
  return entry.siteName + " " + entry.cellType + " T" + entry.tCategory + " N" + entry.nCategory;
}
