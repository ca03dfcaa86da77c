/*
 * Builds the docked panel and keeps it in step with the scene. The constructor creates the
 * controls, nests them in rows and columns and docks the form; SetScene then gives the scene to
 * the panel and to both views. OnUpdate pulls outside state into the caption, the label and the
 * two switches, while OnChildActivated carries button presses the other way, to the body area and
 * the alignment tool.
 */
#include "atlasviews/KeyForm.h"

#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlasviews/KeyAlignForm.h"
#include "atlasviews/KeyControlViews.h"
#include "core/StringHelpers.h"
#include "gui/CheckBox.h"
#include "gui/EqualSizedLayout.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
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

BodyArea* SceneBodyArea(Scene* scene) {
  return scene != nullptr ? scene->CurrentBodyArea() : nullptr;
}
}  // namespace

KeyForm::KeyForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height)
    : MinimalForm(parent, name, top, left, width, height) {
  OwnChild(upSlice_, "Move up the body one slice.", this, "UpSlice", 0, 0, 0, 0, kUpPicture,
           kUpPicture, "Up");
  OwnChild(downSlice_, "Move down the body one slice.", this, "DownSlice", 0, 0, 0, 0, kDownPicture,
           kDownPicture, "Down");
  OwnChild(enableAlign_, "Open the alignment tool.", this, "EnableAlignButton", 0, 0, 0, 0,
           kAlignToolPicture, kAlignToolPicture, "QuadView");
  OwnChild(recenter_, "Toggles re-centering the view whenever a new coordinate is chosen.", this,
           "ButtonPanMode", 0, 0, 0, 0, kRecenterPicture, kRecenterPicture, "Recenter");
  OwnChild(label_, "The name of the currently highlighted structure.", this, "LabelText", 0, 0,
           2 * kViewSize, "", kLabelLeft);
  OwnChild(sagittal_, "", this, "KeySagittal", 0, 0, kViewSize, kViewSize);
  OwnChild(coronal_, "", this, "KeyCoronal", 0, 0, kViewSize, kViewSize);

  // The button column is placed at the buttons' own width.
  VerticalLayout* column = Content();
  FormRows::Append(
      column,
      {label_.get(),
       rows_.Row({rows_.Column({upSlice_.get(), Toolkit().DefaultSpacer, downSlice_.get(), Toolkit().DefaultSpacer,
                                Toolkit().DefaultSpacer, enableAlign_.get(), Toolkit().DefaultSpacer, Toolkit().DefaultSpacer,
                                recenter_.get()}),
                  Toolkit().DefaultSpacer, rows_.Equal(kShareWidth, {sagittal_.get(), coronal_.get()})})});
  column->AttachChildren();
  // Comes last, since docking lays out the children made above. Called from a constructor, the
  // virtual call runs this class's version even for a derived object.
  DockLeft();
}

// Defined here, where the control classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete.
KeyForm::~KeyForm() = default;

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
    if (BodyArea* area = SceneBodyArea(scene_))
      child == upSlice_.get() ? area->SliceUp() : area->SliceDown();
    // A slice step ends here, past both the base class and NotifyParent.
    return;
  }
  // Without an alignment tool the switch goes to the base class like the remaining controls.
  if (child == enableAlign_.get() && links_.alignTool != nullptr) {
    enableAlign_->IsChecked() ? links_.alignTool->Show() : links_.alignTool->Hide();
  } else {
    MinimalForm::OnChildActivated(child);
  }
  NotifyParent();
}

void KeyForm::OnUpdate() {
  std::string caption = "Key";
  // The function is tested before the call because calling an empty std::function throws. Without
  // an area the caption ends in -1.
  if (links_.tumourMode && links_.tumourMode()) {
    BodyArea* area = SceneBodyArea(scene_);
    caption += " - " + IntToString(area != nullptr ? area->SliceNumberAt(area->Cursor[2]) : -1);
  }
  SetText(caption);
  label_->SetText(HighlightedName);
  const std::shared_ptr<CurrentDrawSettings> settings =
      scene_ != nullptr ? scene_->Settings() : nullptr;
  // Bound anew at each update because the pointer leads into the current scene's settings object,
  // which may be replaced; without settings the binding is cleared.
  recenter_->Bind(settings ? &settings->KeepCentered : nullptr, false);
  // Read back from the tool, so the switch stays right when the tool is shown or hidden from
  // elsewhere.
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

void KeyForm::SetScene(Scene* scene) {
  // Each view keeps its own pointer, so a change of scene must reach all three.
  scene_ = scene;
  sagittal_->SetScene(scene);
  coronal_->SetScene(scene);
}
