// tools/LightingForm.h
// The lighting form: the scene's light, held in the current draw settings, on three sliders
// (ambient, diffuse and specular intensity, 0 to 1) and the shininess exponent in a text box that
// takes digits and '.' only. The sliders are bound to the settings in every update, so they follow
// a new body area's settings and write through at once; a shininess that is empty, not a number
// or 0 is ignored.
//
//   "Ambience: "  [slider]        defaults 0.6
//   "Diffuse: "   [slider]                 0.15
//   "Specular: "  [slider]                 1.0
//   "Shininess: " [box]                    "32.0"
//
// Made once by the document as "LightingForm", hidden; the main control panel shows it. Owns its
// controls; the left and right edges resize it. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"

struct CurrentDrawSettings;
class Label;
class Slider;
class TextBox;

class LightingForm : public Form {
 public:
  LightingForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
               int32_t height, bool hasCloseBox);
  ~LightingForm() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  // The shininess box sets the exponent (see above); the close box hides the form; the sliders
  // have written through their binding already.
  void OnChildActivated(Control* child) override;
  // The sliders stretched to the width the labels leave, then the form's layout (also on every
  // resize by the edges).
  void Layout(int32_t marginX, int32_t marginY) override;
  // Binds the sliders to the scene's light and moves them to its values.
  void OnUpdate() override;

  Slider& AmbienceSlider() { return *ambience_; }
  Slider& DiffuseSlider() { return *diffuse_; }
  Slider& SpecularSlider() { return *specular_; }
  TextBox& ShininessBox() { return *shininess_; }

 private:
  std::unique_ptr<Label> ambienceLabel_;
  std::unique_ptr<Label> diffuseLabel_;
  std::unique_ptr<Label> specularLabel_;
  std::unique_ptr<Label> shininessLabel_;
  std::unique_ptr<Slider> ambience_;
  std::unique_ptr<Slider> diffuse_;
  std::unique_ptr<Slider> specular_;
  std::unique_ptr<TextBox> shininess_;
  FormRows rows_;
  // The record the sliders are bound to, kept alive while they are, also after the scene has
  // moved on to a new body area's record.
  std::shared_ptr<CurrentDrawSettings> boundSettings_;
};
