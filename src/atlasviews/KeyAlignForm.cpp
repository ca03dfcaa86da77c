/*
 * Turns button presses into changes of the scene's view settings, body area and volume set, which
 * the key views reach through the same scene pointer. OnUpdate keeps binding the switches to the
 * current settings, while OnChildActivated carries out what a press means beyond its flag. A
 * registration reports back through the running flag alone: StartRegistration raises it, the
 * worker lowers it, and the next OnUpdate enables the button again. Without a scene there are no
 * settings and no area, and the handlers test for that.
 */
#include "atlasviews/KeyAlignForm.h"

#include <glm/mat4x4.hpp>

#include <new>
#include <vector>

#include "atlas/BodyArea.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/AtlasAlignmentFile.h"
#include "atlasviews/KeyControl3D.h"
#include "atlasviews/KeyControlViews.h"
#include "atlasviews/Scene.h"
#include "core/BackgroundWork.h"
#include "core/Log.h"
#include "core/ProgramOptions.h"
#include "core/StringHelpers.h"
#include "gui/DetachedWorker.h"
#include "gui/EqualSizedLayout.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/GLTaskQueue.h"
#include "gui/HorizontalLayout.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "platform/VirtualKeys.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr int kTranslatePicture = 149;
constexpr int kAlignPicture = 150;
constexpr int kZoomInPicture = 160;
constexpr int kZoomOutPicture = 161;
constexpr int kAutoPicture = 163;
constexpr int kRecenterPicture = 164;
constexpr int kResetPicture = 170;

BodyArea* SceneBodyArea(Scene* scene) {
  return scene != nullptr ? scene->CurrentBodyArea() : nullptr;
}

std::shared_ptr<CurrentDrawSettings> SceneSettings(Scene* scene) {
  return scene != nullptr ? scene->Settings() : nullptr;
}

}  // namespace

KeyAlignForm::KeyAlignForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                           int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  OwnChild(view3D_, "", this, "Key3D", 0, 0, kViewSize, kViewSize);
  OwnChild(axial_, "", this, "KeyAxial", 0, 0, kViewSize, kViewSize);
  OwnChild(sagittal_, "", this, "KeySagittal", 0, 0, kViewSize, kViewSize);
  OwnChild(coronal_, "", this, "KeyCoronal", 0, 0, kViewSize, kViewSize);
  OwnChild(recenter_, "Toggles re-centering the view whenever a new coordinate is chosen.", this,
           "ButtonPanMode", 0, 0, 0, 0, kRecenterPicture, kRecenterPicture, "Recenter");
  // The same control name as "Recenter": stored state and scripts know both by it.
  OwnChild(translate_, "Toggles the ability to pan the views to center them.", this,
           "ButtonPanMode", 0, 0, 0, 0, kTranslatePicture, kTranslatePicture, "Translate");
  OwnChild(zoomIn_, "Zoom in the views.", this, "ButtonZoomIn", 0, 0, 0, 0, kZoomInPicture,
           kZoomInPicture, "Zoom In");
  OwnChild(zoomOut_, "Zoom out the views.", this, "ButtonZoomOut", 0, 0, 0, 0, kZoomOutPicture,
           kZoomOutPicture, "Zoom Out");
  OwnChild(align_, "Toggles the ability to align or just view the alignment.", this,
           "AlignModeButton", 0, 0, 0, 0, kAlignPicture, kAlignPicture, "Align");
  OwnChild(auto_, "Attempt to auto-register with the scans.", this, "ButtonAutoRegister", 0, 0, 0,
           0, kAutoPicture, kAutoPicture, "Auto");
  OwnChild(reset_, "Reset the current alignment to the original configuration.", this,
           "ButtonReset", 0, 0, 0, 0, kResetPicture, kResetPicture, "Reset");

  std::vector<RowItem> buttons = {recenter_.get(), translate_.get(), zoomIn_.get(), zoomOut_.get(),
                                  align_.get()};
  // The button is made even without the option and just left out of the layout, so OnUpdate can
  // use it without a null test.
  if (TheProgramOptions().AutoRegister) buttons.emplace_back(auto_.get());
  buttons.emplace_back(reset_.get());
  // The button column is placed at the buttons' own width.
  FormRows::Append(
      Content(),
      {rows_.Row({rows_.Column(buttons), Toolkit().DefaultSpacer,
                  rows_.Equal(kShareHeight,
                              {rows_.Equal(kShareWidth, {axial_.get(), view3D_.get()}),
                               rows_.Equal(kShareWidth, {sagittal_.get(), coronal_.get()})})})});
  Content()->AttachChildren();
  SetResizable(true, true, false, true);
  Layout(kMargin, kMargin);
}

// Defined here because the header only declares the view and button classes, and unique_ptr needs
// the complete types to delete them.
KeyAlignForm::~KeyAlignForm() = default;

void KeyAlignForm::OnChildActivated(Control* child) {
  BodyArea* area = SceneBodyArea(scene_);
  if (child == closeBox && closeBox != nullptr) {
    // Without view settings the close box leaves the form open.
    if (SceneSettings(scene_)) Hide();
  } else if (child == align_.get()) {
    const bool on = align_->IsChecked();
    if (area != nullptr) SetOutlinedStructuresVisibility(*area, on, on);
    if (on) translate_->SetFlag(false);
    if (on && area != nullptr) SayWhenNothingOutlinesTheAtlas(*area);
  } else if (child == translate_.get()) {
    if (translate_->IsChecked()) align_->SetFlag(false);
  } else if (child == zoomIn_.get() || child == zoomOut_.get()) {
    // Zooming multiplies, so one step in and one step out cancel: 1 becomes 1.1 and then 1 again,
    // up to rounding.
    if (area != nullptr) area->KeyZoom *= child == zoomIn_.get() ? kZoomStep : 1 / kZoomStep;
  } else if (child == auto_.get()) {
    if (TheProgramOptions().AutoRegister) StartRegistration();
  } else if (child == reset_.get()) {
    ResetAlignment();
  }
}

// Without reference outlines (none in the atlas, or every one too damaged to be filed) a drag
// moves the atlas with nothing on screen to show it: the user is told why.
void KeyAlignForm::SayWhenNothingOutlinesTheAtlas(const BodyArea& area) {
  // One slice with an outline is enough to stay silent; an area without slices gets the message
  // too.
  for (const auto& record : area.SliceRecords)
    if (!record->ReferenceOutlines.empty()) return;
  const std::string message =
      "The atlas of body area " + IntToString(area.Number) + kNoReferenceOutlines;
  Log(message);
  ShowMessageBox(message, "Align");
}

void KeyAlignForm::ResetAlignment() {
  Scene* dazo = scene_;
  if (dazo == nullptr) return;
  // The volume set is reset even when no body area is open.
  if (const std::shared_ptr<VolumeTexture> set = dazo->GetVolumeTexture())
    set->SetTransform(glm::dmat4(1.0));
  axial_->RotationTotal = sagittal_->RotationTotal = coronal_->RotationTotal = 0;
  if (BodyArea* area = dazo->CurrentBodyArea()) {
    area->KeyZoom = 1;
    area->KeyPan[0] = area->KeyPan[1] = area->KeyPan[2] = 0;
    // Written by the next move over a key view, or when the tool closes or the area goes.
    area->AlignmentUnsaved = true;
  }
}

void KeyAlignForm::StartRegistration() {
  if (running_->load()) return;
  Scene* dazo = scene_;
  std::shared_ptr<VolumeTexture> set = dazo != nullptr ? dazo->GetVolumeTexture() : nullptr;
  // The registration moves the set's second volume onto its first: with fewer it would do
  // nothing at all, and the user would not learn why.
  const size_t volumes = set ? set->GetVolumes().size() : 0;
  if (volumes < 2) {
    const std::string message = kAutoNeedsTwoVolumes + IntToString(static_cast<int32_t>(volumes)) +
                                (volumes == 1 ? " volume." : " volumes.");
    Log(message);
    ShowMessageBox(message, "Auto");
    return;
  }
  auto_->Disable();
  // Raised before the worker starts: raised afterwards, it could overwrite the worker's own false
  // and leave the button disabled for good.
  running_->store(true);
  // The worker owns copies of everything it needs, including a share of the flag, so it can
  // outlive the form. The set is moved in, which leaves the local pointer null, and the lambda is
  // mutable so that the set can be moved out again at the end.
  const bool started = RunDetached(
      "Automatic registration", [set = std::move(set), run = registrationRun_, running = running_,
                                 hold = HoldBackgroundWork()]() mutable {
        try {
          if (set && run)
            run(*set, 0, 1);
          else if (set)
            Log("Automatic registration is not available");
        } catch (const std::bad_alloc&) {
          // Memory has just run out, so this line goes through the call that does not allocate.
          // Queuing the message box for the GUI thread may fail the same way and therefore has its
          // own guard.
          LogWithoutAllocating({kAutoOutOfMemory});
          try {
            GLTaskQueue::Shared().Post([] { ShowMessageBox(kAutoOutOfMemory, "Auto"); });
          } catch (const std::bad_alloc&) {
            // No memory even for the message's task: the log line stands alone.
          }
        }
        // Reached after a normal end and after running out of memory alike, so the button comes
        // back in both cases.
        running->store(false);
        // If the area closed meanwhile this is the set's last reference: it goes back to the GL
        // thread, where the set's textures can be deleted.
        if (set) GLTaskQueue::Shared().Post([release = std::move(set)] {});
      });
  if (!started) {
    // No worker exists to lower the flag, so it is done here; the next OnUpdate enables the
    // button.
    running_->store(false);
    ShowMessageBox(kAutoNoThread, "Auto");
  }
}

void KeyAlignForm::OnUpdate() {
  const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene_);
  // Bound anew on each update so that the switches follow the settings when the scene changes or
  // has none.
  align_->Bind(settings ? &settings->AlignMode : nullptr, false);
  translate_->Bind(settings ? &settings->PanMode : nullptr, false);
  recenter_->Bind(settings ? &settings->KeepCentered : nullptr, false);
  if (disableVolumeRendering) disableVolumeRendering();
  // The worker may not touch the button, so its end is noticed here by polling the flag.
  if (!running_->load() && auto_->IsDisabled()) auto_->Enable();
}

bool KeyAlignForm::OnKey(int32_t code) {
  // Without a close box Escape does nothing, yet still counts as handled.
  if (code == platform::vk::kEscape + 256 && closeBox != nullptr) OnChildActivated(closeBox);
  return true;
}

bool KeyAlignForm::SaveOrLoadState(bool, int32_t, TiXmlNode*) { return true; }

void KeyAlignForm::Hide() {
  if (const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene_))
    settings->AlignMode = settings->PanMode = false;
  if (BodyArea* area = SceneBodyArea(scene_)) {
    SetOutlinedStructuresVisibility(*area, false, false);
    // An area implies a scene, so scene_ needs no test of its own here.
    SaveUnsavedAlignment(*area, scene_->GetVolumeTexture());
  }
  Control::Hide();
}

void KeyAlignForm::Show() {
  SetKeyboardFocus(this);
  const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene_);
  // The modes are cleared only with an area open, the main views only once startup is done, so a
  // form shown during startup leaves Enabled2D and Enabled3D as they were.
  if (settings && SceneBodyArea(scene_) != nullptr) settings->AlignMode = settings->PanMode = false;
  if (settings && Toolkit().Window.StartupDone)
    settings->Enabled2D = settings->Enabled3D = false;
  Form::Show();
}

// The form and its four views must hold the same scene pointer, so a new scene, or null before the
// old one goes, has to be set through here.
void KeyAlignForm::SetScene(Scene* scene) {
  scene_ = scene;
  view3D_->SetScene(scene);
  axial_->SetScene(scene);
  sagittal_->SetScene(scene);
  coronal_->SetScene(scene);
}
