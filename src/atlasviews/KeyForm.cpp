#include "atlasviews/KeyForm.h"

#include "atlas/BodyArea.h"
#include "atlasviews/DataDazo.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyControlViews.h"
#include "core/StringHelpers.h"
#include "gui/CheckBox.h"
#include "gui/EqualSizedLayout.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int kUpPicture = 155;
constexpr int kDownPicture = 156;
constexpr int kAlignToolPicture = 162;
constexpr int kRecenterPicture = 164;

BodyArea* SceneBodyArea() {
  DataDazo* dazo = TheDataDazo();
  return dazo != nullptr ? dazo->CurrentBodyArea() : nullptr;
}
}  // namespace

KeyForm::KeyForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height)
    : MinimalForm(parent, name, top, left, width, height) {
  upSlice_ =
      std::make_unique<PictureButton>(this, "UpSlice", 0, 0, 0, 0, kUpPicture, kUpPicture, "Up");
  upSlice_->SetTooltip("Move up the body one slice.");
  downSlice_ = std::make_unique<PictureButton>(this, "DownSlice", 0, 0, 0, 0, kDownPicture,
                                               kDownPicture, "Down");
  downSlice_->SetTooltip("Move down the body one slice.");
  enableAlign_ = std::make_unique<PictureToggleButton>(
      this, "EnableAlignButton", 0, 0, 0, 0, kAlignToolPicture, kAlignToolPicture, "QuadView");
  enableAlign_->SetTooltip("Open the alignment tool.");
  recenter_ = std::make_unique<PictureToggleButton>(this, "ButtonPanMode", 0, 0, 0, 0,
                                                    kRecenterPicture, kRecenterPicture, "Recenter");
  recenter_->SetTooltip("Toggles re-centering the view whenever a new coordinate is chosen.");
  label_ = std::make_unique<Label>(this, "LabelText", 0, 0, 2 * kViewSize, "", kLabelLeft);
  label_->SetTooltip("The name of the currently highlighted structure.");
  sagittal_ = std::make_unique<KeyControlSagittal>(this, "KeySagittal", 0, 0, kViewSize, kViewSize);
  coronal_ = std::make_unique<KeyControlCoronal>(this, "KeyCoronal", 0, 0, kViewSize, kViewSize);

  buttons_ = std::make_unique<VerticalLayout>();
  for (Control* item :
       {static_cast<Control*>(upSlice_.get()), static_cast<Control*>(Toolkit().DefaultSpacer),
        static_cast<Control*>(downSlice_.get()), static_cast<Control*>(Toolkit().DefaultSpacer),
        static_cast<Control*>(Toolkit().DefaultSpacer), static_cast<Control*>(enableAlign_.get()),
        static_cast<Control*>(Toolkit().DefaultSpacer), static_cast<Control*>(Toolkit().DefaultSpacer),
        static_cast<Control*>(recenter_.get())})
    buttons_->Add(item);
  views_ = std::make_unique<EqualSizedLayout>(kShareWidth);
  views_->Add(sagittal_.get());
  views_->Add(coronal_.get());
  row_ = std::make_unique<HorizontalLayout>();
  row_->AddStretched(buttons_.get());  // placed at the buttons' own width
  row_->Add(Toolkit().DefaultSpacer);
  row_->AddStretched(views_.get());
  VerticalLayout* column = Content();
  column->Add(label_.get());
  column->AddStretched(row_.get());
  column->AttachChildren();
  DockLeft();
}

KeyForm::~KeyForm() {
  for (Control* child :
       {static_cast<Control*>(upSlice_.get()), static_cast<Control*>(downSlice_.get()),
        static_cast<Control*>(enableAlign_.get()), static_cast<Control*>(recenter_.get()),
        static_cast<Control*>(label_.get()), static_cast<Control*>(sagittal_.get()),
        static_cast<Control*>(coronal_.get())})
    RemoveChild(child);
}

void KeyForm::DockLeft() {
  SetDockSide(false, kDockLeft);
  if (CheckBox* tab = AutoHideBox()) {
    tab->SetTop(4);
    tab->SetLeft(width + 2);
    RemoveChild(tab);
    AddChild(tab);
  }
  Layout(kMargin, kMargin);
}

void KeyForm::OnChildActivated(Control* child) {
  if (child == downSlice_.get() || child == upSlice_.get()) {
    if (BodyArea* area = SceneBodyArea())
      child == upSlice_.get() ? area->SliceUp() : area->SliceDown();
    return;
  }
  if (child == enableAlign_.get() && links_.alignTool != nullptr) {
    enableAlign_->IsChecked() ? links_.alignTool->Show() : links_.alignTool->Hide();
  } else {
    MinimalForm::OnChildActivated(child);
  }
  NotifyParent();
}

void KeyForm::OnUpdate() {
  std::string caption = "Key";
  if (links_.tumourMode && links_.tumourMode()) {
    BodyArea* area = SceneBodyArea();
    caption += " - " + IntToString(area != nullptr ? area->SliceNumberAt(area->Cursor[2]) : -1);
  }
  SetText(caption);
  label_->SetText(HighlightedName);
  const std::shared_ptr<CurrentDrawSettings>& settings = CurrentSettings();
  recenter_->Bind(settings ? &settings->KeepCentered : nullptr, false);
  if (links_.alignTool != nullptr) enableAlign_->SetFlag(!links_.alignTool->IsHidden());
  MinimalForm::OnUpdate();
  const bool movable = IsFloating();
  SetResizable(false, movable, movable, movable);
}

bool KeyForm::SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  (void)Form::SaveOrLoadState(save, unused, parent);  // a missing element leaves the form as it is
  return true;
}
