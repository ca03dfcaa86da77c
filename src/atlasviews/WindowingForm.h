// atlasviews/WindowingForm.h
// The "Volume Visualization" form: the volume-rendering switch, the ray caster's sampling offset
// ("Confocal"), the rendering method, the clip-plane window's switch, 4D playback with its speed
// and transfer-function synchronisation, and the transfer-function editor ("HistogramView"),
// which takes the rest of the form. It keeps no state of its own: every frame it shows the
// scene's values again (the toggles keep their own flags, refreshed from the scene each frame and
// written back when clicked).
//
// Made once by the document as "WindowForm", hidden; owns its controls. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/FormRows.h"

class BasicVolumeTexture;
class DropDownBox;
class Label;
class Slider;
class TextBox;
class ToggleButton;
class WindowHistogram;

class WindowingForm : public Form {
 public:
  static constexpr float kDefaultBand = 0.01f;
  static constexpr double kDefaultFramesPerSecond = 10.0;

  WindowingForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                int32_t height, bool hasCloseBox = true);
  ~WindowingForm() override;

  // The clip-plane window that "Clip" shows and hides (not owned; none: "Clip" does nothing).
  void SetClipPlaneForm(Control* form) { clip_form_ = form; }

  void OnUpdate() override;
  void OnChildActivated(Control* child) override;

  WindowHistogram* Histogram() const { return histogram_.get(); }
  Slider* BandSlider() const { return band_slider_.get(); }
  Label* BandLabel() const { return band_label_.get(); }
  ToggleButton* VolumeToggle() const { return volume_toggle_.get(); }
  ToggleButton* ClipToggle() const { return clip_toggle_.get(); }
  DropDownBox* MethodBox() const { return methods_.get(); }
  ToggleButton* PlayToggle() const { return play_toggle_.get(); }
  ToggleButton* SynchroniseToggle() const { return synchronise_toggle_.get(); }
  TextBox* SpeedBox() const { return speed_box_.get(); }

 private:
  std::unique_ptr<Label> band_label_;
  std::unique_ptr<Slider> band_slider_;
  std::unique_ptr<WindowHistogram> histogram_;
  std::unique_ptr<ToggleButton> volume_toggle_;
  std::unique_ptr<ToggleButton> clip_toggle_;
  std::unique_ptr<DropDownBox> methods_;
  std::unique_ptr<ToggleButton> play_toggle_;
  std::unique_ptr<ToggleButton> synchronise_toggle_;
  std::unique_ptr<TextBox> speed_box_;
  FormRows rows_;
  Control* clip_form_ = nullptr;
  // The volume whose band the slider writes, kept alive while bound; the slider writes
  // unbound_band_ before there is one.
  std::shared_ptr<BasicVolumeTexture> bound_volume_;
  float unbound_band_ = kDefaultBand;
};
