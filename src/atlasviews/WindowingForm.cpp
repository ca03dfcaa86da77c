#include "atlasviews/WindowingForm.h"

#include "atlasviews/DataDazo.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/WindowHistogram.h"
#include "core/StringHelpers.h"
#include "gui/DropDownBox.h"
#include "gui/Font.h"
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

std::unique_ptr<ToggleButton> MakeToggle(WindowingForm* form, const std::string& name,
                                         const std::string& caption, const std::string& tip) {
  auto toggle = std::make_unique<ToggleButton>(form, name, 0, 0, caption);
  toggle->SetTooltip(tip);
  return toggle;
}

// The scene's volume set; none without a scene or a set.
std::shared_ptr<VolumeTexture> SceneVolumeSet() {
  DataDazo* scene = TheDataDazo();
  return scene != nullptr ? scene->GetVolumeTexture() : nullptr;
}

}  // namespace

WindowingForm::WindowingForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                             int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  SetText("Volume Visualization");
  SetResizable(true, true, true, true);
  band_label_ =
      std::make_unique<Label>(this, "SBandText", 0, 0, kLabelWidth, "Confocal: ", kLabelLeft);
  band_label_->SetTooltip(kBandTip);
  band_slider_ = std::make_unique<Slider>(this, "SBandSlider", 0, 0, kSliderWidth,
                                          Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0, true);
  band_slider_->SetTooltip(kBandTip);
  band_slider_->Bind(&unbound_band_, 0.0f, 1.0f, kDefaultBand);
  histogram_ = std::make_unique<WindowHistogram>(this, "HistogramView", 0, 0,
                                                 width - kHistogramSpare, kHistogramHeight);
  volume_toggle_ = MakeToggle(this, "VolumeRender", "Volume", "Turn Volume Rendering On/Off.");
  clip_toggle_ = MakeToggle(this, "ClipPlaneToggle", "Clip", "Shows/Hides the Clip Plane Window.");
  methods_ = std::make_unique<DropDownBox>(this, "VolumeShaders", 0, 0, kMethodWidth);
  methods_->SetTooltip("A list of the available Volume Rendering Methods.");
  methods_->AddItem(DropDownItem("MIP", "1"));
  methods_->AddItem(DropDownItem("Unmodified", "2"));
  methods_->AddItem(DropDownItem("Simple", "3"));
  methods_->SelectValue("3");
  play_toggle_ =
      MakeToggle(this, "ButtonVideo", "Play", "Turn Playing Volumes as a 4D data set On/Off.");
  synchronise_toggle_ = MakeToggle(this, "ButtonSynchronize", "Synch",
                                   "Synchronize the TransferFunction across all of the frames.");
  speed_box_ = std::make_unique<TextBox>(this, "TextVideoSpeed", 0, 0, kSpeedWidth, false, false,
                                         CaseMode::AsTyped);
  speed_box_->SetText("10.0");

  band_row_ = std::make_unique<HorizontalLayout>();
  band_row_->Add(band_label_.get());
  band_row_->Add(Toolkit().DefaultSpacer);
  band_row_->Add(band_slider_.get());
  button_row_ = std::make_unique<HorizontalLayout>();
  for (Control* item :
       {static_cast<Control*>(volume_toggle_.get()), static_cast<Control*>(clip_toggle_.get()),
        static_cast<Control*>(methods_.get()), static_cast<Control*>(play_toggle_.get()),
        static_cast<Control*>(synchronise_toggle_.get()),
        static_cast<Control*>(speed_box_.get())}) {
    button_row_->Add(item);
    button_row_->Add(Toolkit().DefaultSpacer);
  }
  histogram_cell_ =
      std::make_unique<StretchLayout>(kStretchWidth | kStretchHeight, histogram_.get());
  VerticalLayout* column = Content();
  column->AddStretched(band_row_.get());
  column->Add(Toolkit().DefaultSpacer);
  column->AddStretched(button_row_.get());
  column->Add(Toolkit().DoubleSpacer);
  column->AddStretched(histogram_cell_.get());
  column->AttachChildren();
  AddChild(histogram_.get());  // the stretch cell places the editor but does not attach it
  Layout(kMargin, kMargin);
}

WindowingForm::~WindowingForm() {
  for (Control* child :
       {static_cast<Control*>(band_label_.get()), static_cast<Control*>(band_slider_.get()),
        static_cast<Control*>(histogram_.get()), static_cast<Control*>(volume_toggle_.get()),
        static_cast<Control*>(clip_toggle_.get()), static_cast<Control*>(methods_.get()),
        static_cast<Control*>(play_toggle_.get()), static_cast<Control*>(synchronise_toggle_.get()),
        static_cast<Control*>(speed_box_.get())})
    RemoveChild(child);
}

void WindowingForm::OnUpdate() {
  DataDazo* scene = TheDataDazo();
  if (scene == nullptr || scene->CurrentBodyArea() == nullptr || !histogram_) return;
  const std::shared_ptr<VolumeTexture> set = scene->GetVolumeTexture();
  if (!set) return;
  if (auto volume = set->GetCurrentVolume(); volume && volume != bound_volume_) {
    bound_volume_ = std::move(volume);
    band_slider_->Bind(&bound_volume_->band, 0.0f, 1.0f, kDefaultBand);
  }
  const bool rendering = VolumeRenderingEnabled();
  volume_toggle_->SetFlag(rendering);
  SetEnabled(*band_slider_, rendering);
  SetEnabled(*band_label_, rendering);
  SetEnabled(*methods_, rendering);
  if (clip_form_ != nullptr) {
    clip_toggle_->SetFlag(!clip_form_->IsHidden());
    SetEnabled(*clip_toggle_, rendering);
  }
  play_toggle_->SetFlag(set->IsPlaying());
  synchronise_toggle_->SetFlag(set->IsSynchronised());
  SetEnabled(*speed_box_, set->IsPlaying());
}

void WindowingForm::OnChildActivated(Control* child) {
  const std::shared_ptr<VolumeTexture> set = SceneVolumeSet();
  if (child == volume_toggle_.get()) {
    VolumeRenderingEnabled() = volume_toggle_->Flag();
    if (!VolumeRenderingEnabled() && clip_form_ != nullptr) clip_form_->Hide();
  } else if (child == clip_toggle_.get()) {
    if (clip_form_ == nullptr) return;
    if (clip_toggle_->Flag())
      clip_form_->Show();
    else
      clip_form_->Hide();
  } else if (child == methods_.get()) {
    const std::string value = methods_->GetSelectedValue();
    if (set && IsInteger(value) && set->Renderer()) set->Renderer()->SetShader(ToInt(value));
  } else if (child == play_toggle_.get()) {
    if (!set) return;
    set->SetPlaying(play_toggle_->Flag());
    if (set->IsPlaying()) return;
    set->UploadAll();
    set->SetCurrentIndex(0);
    set->RewindPlayback();
    const auto volumes = set->GetVolumes();
    if (!volumes.empty()) set->ShowVolume(volumes.front());
  } else if (child == synchronise_toggle_.get()) {
    if (!set) return;
    set->SetSynchronise(synchronise_toggle_->Flag());
    if (set->IsSynchronised()) return;
    for (const auto& volume : set->GetVolumes()) volume->ApplyTransferFunction();
  } else if (child == speed_box_.get()) {
    if (!set) return;
    const std::string text = speed_box_->GetText();
    set->SetFramesPerSecond(IsNumber(text) ? ToDouble(text) : kDefaultFramesPerSecond);
  }
}
