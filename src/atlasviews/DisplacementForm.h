// atlasviews/DisplacementForm.h
// The displacement tool ("Deformation Tool"): an on/off switch, a pick mode, the picked position
// and the two values that shape the mass effect the model shaders apply (atlasviews/Displacement.h).
// While "ButtonSelect" is on the form installs itself as the body area's point-pick callback, so
// each click on a slice view moves the position; a pick that arrives while the form is hidden
// removes the callback and changes nothing else.
//
//   row 1  "EnableDisplacement" (on at start)  "ButtonSelect" (off)  "SelectPositionLabel"
//   row 2  "LabelAmplitude"  "Amplitude"     bound to MassEffect, 0..1
//   row 3  "LabelSlopeEdge"  "Infiltration"  bound to Infiltration, 0..0.03125
//
// Made once by the document as "DisplacementForm" and reached through TheDisplacementTool() by the
// slice drawing; owns its controls and layouts. GUI thread only; no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gui/Form.h"
#include "gui/FormRows.h"

class BodyArea;
class Label;
class PictureToggleButton;
class Slider;

class DisplacementForm : public Form {
 public:
  DisplacementForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                   int32_t width, int32_t height, bool hasCloseBox = true);
  ~DisplacementForm() override;

  // Keeps the point-pick callback installed while "ButtonSelect" is on.
  void OnUpdate() override;
  // "ButtonSelect" installs or removes the callback; the close box hides the form.
  void OnChildActivated(Control* child) override;
  // A picked point: logs it as "x\y\z" (five decimals), stores it and shows it as "(x, y, z)"
  // truncated to integers. Hidden: removes the callback and stops.
  void OnPointPicked(double x, double y, double z);
  // The body area's point-pick function; `user` is the form.
  static void PickCallback(void* user, double x, double y, double z);

  // "EnableDisplacement" is on: the values reach the shaders.
  bool IsOn() const;
  bool IsPicking() const;

  glm::dvec3 PickedPosition{0, 0, 0};
  float MassEffect = 0;
  float Infiltration = 0;

  PictureToggleButton& EnableButton() { return *enableButton_; }
  PictureToggleButton& SelectButton() { return *selectButton_; }
  Label& PositionLabel() { return *positionLabel_; }
  Slider& AmplitudeSlider() { return *amplitude_; }
  Slider& InfiltrationSlider() { return *infiltration_; }

 private:
  // The open body area, or null without a scene owner or area.
  static BodyArea* SceneBodyArea();
  void InstallCallback(BodyArea& area);

  std::unique_ptr<PictureToggleButton> enableButton_;
  std::unique_ptr<PictureToggleButton> selectButton_;
  std::unique_ptr<Label> positionLabel_;
  std::unique_ptr<Label> amplitudeLabel_;
  std::unique_ptr<Label> infiltrationLabel_;
  std::unique_ptr<Slider> amplitude_;
  std::unique_ptr<Slider> infiltration_;
  FormRows rows_;
};

// The one displacement tool the slice drawing reads; null until the form exists (set by its
// constructor, cleared by its destructor).
DisplacementForm*& TheDisplacementTool();
