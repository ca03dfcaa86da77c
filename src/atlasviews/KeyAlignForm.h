// atlasviews/KeyAlignForm.h
// The alignment tool: the four key views in a 2 x 2 grid (axial, 3D / sagittal, coronal) beside
// a column of buttons: "Recenter" (KeepCentered), "Translate" (PanMode), "Zoom In", "Zoom Out",
// "Align" (AlignMode, showing the reference outlines' structures; it says so when the atlas has
// none), "Auto" (only with "--reg")
// and "Reset". Align and Translate exclude each other. The key views do the aligning; the atlas
// alignment file keeps it. "Reset" writes nothing itself: the next move over a key view writes
// its result, and so does hiding the tool or leaving the area before one.
//
// "Auto" registers the scan set's second volume onto its first on a detached worker (with a GL
// context sharing the main one when the GUI thread has one current). The worker holds the volume
// set through a shared reference, and a background-work hold so that the program does not end
// under it; the registration takes the set's and the volumes' own locks. The worker touches
// nothing of the form: it clears a shared running flag, and the form's update re-enables the
// button on the GUI thread. A set of fewer than two volumes has nothing to register: "Auto" then
// says so on the message box (and in the log) and starts nothing.
//
// One lives for the whole run; it owns its views and buttons. GUI thread, except the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/FormRows.h"

class BodyArea;
class Scene;  // atlasviews/Scene.h

class KeyControl3D;
class KeyControlAxial;
class KeyControlCoronal;
class KeyControlSagittal;
class PictureButton;
class PictureToggleButton;
class VolumeTexture;

class KeyAlignForm : public Form {
 public:
  // The scene it and its views read and change; not owned. None: they act on nothing.
  void SetScene(Scene* scene);
  static constexpr int32_t kViewSize = 256;
  static constexpr int32_t kMargin = 7;
  static constexpr double kZoomStep = 1.1;
  // What "Align" says after "The atlas of body area N" when no slice has a reference outline.
  static constexpr const char* kNoReferenceOutlines =
      " has no reference outlines (structure 5004664): a drag moves the atlas, but no outline "
      "shows "
      "it over the scan.";
  // What "Auto" says, followed by the count, when the scan set holds fewer than two volumes.
  static constexpr const char* kAutoNeedsTwoVolumes =
      "Auto registers the scan set's second volume onto its first: it needs two volumes, and the "
      "scan set holds ";
  // What "Auto" says when the registration cannot run: no thread for it, or its memory ran out.
  static constexpr const char* kAutoNoThread =
      "Auto cannot start the registration: the system has no thread to spare for it now.";
  static constexpr const char* kAutoOutOfMemory =
      "Auto's registration ran out of memory and has ended; the scan set is as it was.";
  // Registers volume `moving` of the set onto volume `fixed`. Runs on the worker.
  using RegistrationRun = std::function<void(VolumeTexture& set, int32_t fixed, int32_t moving)>;

  KeyAlignForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
               int32_t height, bool hasCloseBox);
  ~KeyAlignForm() override;

  void OnChildActivated(Control* child) override;
  // Binds the three switches to the view settings, keeps volume rendering off and re-enables
  // "Auto" once a registration has ended.
  void OnUpdate() override;
  // Escape acts as the close box; every key counts as handled.
  bool OnKey(int32_t code) override;
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // Both modes off, the reference outlines' structures hidden, an unsaved Reset written, the form
  // hidden.
  void Hide() override;
  // Keyboard focus here, both modes off, the main 2D and 3D views off, shown in front.
  void Show() override;

  // What "Auto" runs; none logs that automatic registration is not available.
  void SetRegistrationRun(RegistrationRun run) { registrationRun_ = std::move(run); }
  bool RegistrationRunning() const { return running_->load(); }
  // Volume rendering is switched off through this while the tool is shown; none does nothing.
  std::function<void()> disableVolumeRendering;

  KeyControlAxial* Axial() const { return axial_.get(); }
  KeyControlSagittal* Sagittal() const { return sagittal_.get(); }
  KeyControlCoronal* Coronal() const { return coronal_.get(); }
  KeyControl3D* View3D() const { return view3D_.get(); }

 private:
  void StartRegistration();
  void ResetAlignment();
  static void SayWhenNothingOutlinesTheAtlas(const BodyArea& area);

  RegistrationRun registrationRun_;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<KeyControl3D> view3D_;
  std::unique_ptr<KeyControlAxial> axial_;
  std::unique_ptr<KeyControlSagittal> sagittal_;
  std::unique_ptr<KeyControlCoronal> coronal_;
  std::unique_ptr<PictureToggleButton> recenter_, translate_;
  std::unique_ptr<PictureButton> zoomIn_, zoomOut_;
  std::unique_ptr<PictureToggleButton> align_;
  std::unique_ptr<PictureButton> auto_, reset_;
  FormRows rows_;
 private:
  Scene* scene_ = nullptr;
};
