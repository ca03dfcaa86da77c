/*
 * Builds the volume controls and then carries values between them and the scene in both
 * directions. OnUpdate reads the scene and its volume set and refreshes the toggles and which
 * controls are enabled, while OnChildActivated takes the value of the control just used and writes
 * it back. The band slider goes round both, because it is bound straight to a float in the current
 * volume, and OnUpdate only renews that binding. SetScene supplies the scene; until then OnUpdate
 * returns at once and the handlers that need a volume set do nothing.
 */
#include "atlasviews/WindowingForm.h"

#include <initializer_list>
#include <vector>

#include "atlasviews/Scene.h"
#include "atlasviews/WindowHistogram.h"
#include "core/StringHelpers.h"
#include "gui/DropDownBox.h"
#include "gui/Font.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/ToolkitContext.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "gui/VerticalLayout.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace {

constexpr int32_t kMargin = 7;
constexpr int32_t kLabelWidth = 80;
constexpr int32_t kSliderWidth = 250;
constexpr int32_t kHistogramSpare = 180;  // the form's width less this is the editor's
constexpr int32_t kHistogramHeight = 150;
constexpr int32_t kMethodWidth = 150;
constexpr int32_t kSpeedWidth = 75;
constexpr const char* kBandTip = "Changes the sampling distance to start beyond the surface.";

void SetEnabled(Control& control, bool enabled) {
  if (enabled)
    control.Enable();
  else
    control.Disable();
}

// The scene's volume set; none without a scene or a set.
std::shared_ptr<VolumeTexture> SceneVolumeSet(Scene* scene) {
  return scene != nullptr ? scene->GetVolumeTexture() : nullptr;
}

}  // namespace

WindowingForm::WindowingForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                             int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  SetText("Volume Visualization");
  SetResizable(true, true, true, true);
  OwnChild(band_label_, kBandTip, this, "SBandText", 0, 0, kLabelWidth, "Confocal: ", kLabelLeft);
  OwnChild(band_slider_, kBandTip, this, "SBandSlider", 0, 0, kSliderWidth,
           Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0, true);
  band_slider_->Bind(&unbound_band_, 0.0f, 1.0f, kDefaultBand);
  // A form 800 wide starts the editor at 620; the stretch cell below then sizes it to the space
  // left over.
  OwnChild(histogram_, "", this, "HistogramView", 0, 0, width - kHistogramSpare, kHistogramHeight);
  OwnChild(volume_toggle_, "Turn Volume Rendering On/Off.", this, "VolumeRender", 0, 0, "Volume");
  OwnChild(clip_toggle_, "Shows/Hides the Clip Plane Window.", this, "ClipPlaneToggle", 0, 0,
           "Clip");
  OwnChild(methods_, "A list of the available Volume Rendering Methods.", this, "VolumeShaders", 0,
           0, kMethodWidth);
  // The second string is the value that SelectValue and GetSelectedValue work with.
  // OnChildActivated turns it into the shader number, so it must stay integer text.
  methods_->AddItem(DropDownItem("MIP", "1"));
  methods_->AddItem(DropDownItem("Unmodified", "2"));
  methods_->AddItem(DropDownItem("Simple", "3"));
  methods_->SelectValue("3");
  OwnChild(play_toggle_, "Turn Playing Volumes as a 4D data set On/Off.", this, "ButtonVideo", 0, 0,
           "Play");
  OwnChild(synchronise_toggle_, "Synchronize the TransferFunction across all of the frames.", this,
           "ButtonSynchronize", 0, 0, "Synch");
  OwnChild(speed_box_, "", this, "TextVideoSpeed", 0, 0, kSpeedWidth, false, false,
           CaseMode::AsTyped);
  // Shows the same rate as kDefaultFramesPerSecond; the form passes a rate to the volume set only
  // when the box is activated.
  speed_box_->SetText("10.0");

  // A spacer follows each control, the last one included.
  std::vector<RowItem> buttons;
  for (Control* item : std::initializer_list<Control*>{
           volume_toggle_.get(), clip_toggle_.get(), methods_.get(), play_toggle_.get(),
           synchronise_toggle_.get(), speed_box_.get()}) {
    buttons.emplace_back(item);
    buttons.emplace_back(Toolkit().DefaultSpacer);
  }
  VerticalLayout* column = Content();
  FormRows::Append(column, {rows_.Row({band_label_.get(), Toolkit().DefaultSpacer, band_slider_.get()}),
                            Toolkit().DefaultSpacer, rows_.Row(buttons), Toolkit().DoubleSpacer,
                            rows_.Stretch(kStretchWidth | kStretchHeight, histogram_.get())});
  column->AttachChildren();
  AddChild(histogram_.get());  // the stretch cell places the editor but does not attach it
  Layout(kMargin, kMargin);
}

// Defined here, where the control types are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
WindowingForm::~WindowingForm() = default;

void WindowingForm::OnUpdate() {
  Scene* scene = scene_;
  // Without a scene or a body area the controls keep what they showed last.
  if (scene == nullptr || scene->CurrentBodyArea() == nullptr || !histogram_) return;
  const std::shared_ptr<VolumeTexture> set = scene->GetVolumeTexture();
  if (!set) return;
  // Rebinds only when the current volume is a different object. With no current volume the slider
  // stays on the old one, which bound_volume_ keeps alive.
  if (auto volume = set->GetCurrentVolume(); volume && volume != bound_volume_) {
    bound_volume_ = std::move(volume);
    // The address comes from bound_volume_, as the local pointer has just been moved from.
    band_slider_->Bind(&bound_volume_->band, 0.0f, 1.0f, kDefaultBand);
  }
  const bool rendering = scene->Views().volumeRendering;
  volume_toggle_->SetFlag(rendering);
  SetEnabled(*band_slider_, rendering);
  SetEnabled(*band_label_, rendering);
  SetEnabled(*methods_, rendering);
  if (clip_form_ != nullptr) {
    // The flag is read back from the window itself, since the window can also be hidden without
    // this toggle, as happens when volume rendering is switched off.
    clip_toggle_->SetFlag(!clip_form_->IsHidden());
    SetEnabled(*clip_toggle_, rendering);
  }
  play_toggle_->SetFlag(set->IsPlaying());
  synchronise_toggle_->SetFlag(set->IsSynchronised());
  // The speed can be edited only during playback.
  SetEnabled(*speed_box_, set->IsPlaying());
}

void WindowingForm::OnChildActivated(Control* child) {
  // May be null; the branches that use the set check it themselves.
  const std::shared_ptr<VolumeTexture> set = SceneVolumeSet(scene_);
  if (child == volume_toggle_.get()) {
    const bool rendering = volume_toggle_->Flag();
    if (scene_ != nullptr) scene_->Views().volumeRendering = rendering;
    // Switching rendering off takes the clip-plane window with it; switching it on again does not
    // bring the window back.
    if (!rendering && clip_form_ != nullptr) clip_form_->Hide();
  } else if (child == clip_toggle_.get()) {
    if (clip_form_ == nullptr) return;
    if (clip_toggle_->Flag())
      clip_form_->Show();
    else
      clip_form_->Hide();
  } else if (child == methods_.get()) {
    const std::string value = methods_->GetSelectedValue();
    // The choice reaches the renderer only if there is a set with a renderer and the value is an
    // integer: "MIP" passes 1, "Simple" passes 3.
    if (set && IsInteger(value) && set->Renderer()) set->Renderer()->SetShader(ToInt(value));
  } else if (child == play_toggle_.get()) {
    if (!set) return;
    set->SetPlaying(play_toggle_->Flag());
    // Starting needs nothing more. The steps below run on stopping: they upload the volumes, put
    // the index and the playback position back to the start and show the first volume, if there is
    // one.
    if (set->IsPlaying()) return;
    set->UploadAll();
    set->SetCurrentIndex(0);
    set->RewindPlayback();
    const auto volumes = set->GetVolumes();
    if (!volumes.empty()) set->ShowVolume(volumes.front());
  } else if (child == synchronise_toggle_.get()) {
    if (!set) return;
    set->SetSynchronise(synchronise_toggle_->Flag());
    // Once synchronisation is off, each volume applies its transfer function again.
    if (set->IsSynchronised()) return;
    for (const auto& volume : set->GetVolumes()) volume->ApplyTransferFunction();
  } else if (child == speed_box_.get()) {
    if (!set) return;
    const std::string text = speed_box_->GetText();
    // "25" gives 25 frames per second; text that is no number, such as "fast", gives 10.
    set->SetFramesPerSecond(IsNumber(text) ? ToDouble(text) : kDefaultFramesPerSecond);
  }
}

// The editor keeps a scene of its own, so both are changed together. The slider stays bound to its
// volume until OnUpdate finds another.
void WindowingForm::SetScene(Scene* scene) {
  scene_ = scene;
  histogram_->SetScene(scene);
}
