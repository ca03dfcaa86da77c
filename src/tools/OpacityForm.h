// tools/OpacityForm.h
// The main control panel ("Controls"), docked to the bottom edge of the window: its sliders and
// switches are views onto the scene's current view settings, and a row of picture toggles switches
// views and opens or closes the tool forms.
//
//   "LeftSlider"      (2D Right Half)  | "RightSlider"      (2D Left Half)   template fade 0..1
//   "LeftScanSlider"                   | "RightScanSlider"                   scan fade     0..1
//   "Vexa" "Wire" "2D" "3D" "Draw" "Drill" "Proximity" "Deform" "Prone"      picture toggles
//   "2D Horizontal" | "Link" | "2D Vertical"                                 stretches 0..1
//   "2D Rotate" -180..180, "3D Distance" lower..upper limit, "3D Roll" -180..180,
//   "3D Brightness" 0..1, "3D Scans" 0..1
//
// The bindings are renewed in every update, so the panel always acts on the record the scene uses
// now; the record it is bound to is kept alive until the next renewal. The right-click menus of
// "2D" ("2DMenu") and "3D" ("3DMenu") hold the remaining display switches, the crosshair and
// outline colours, the 3D window, free look, lighting and "Reset View" (see OnMenuItem).
//
// Toggles and their forms: "Vexa" is checked while the area-of-interest form is visible and shows
// or hides it; "Draw" and "Deform" keep their own state and show their form while checked; "Drill"
// and "Proximity" keep only their state (no such tools exist). The partner forms are the document's
// and are handed in once they all exist (SetPartners); a missing one turns its action into nothing.
//
// Made once by the document as "OpacityForm" (400 x 200 asked); it places itself bottom-centre and
// hides itself while no body area is open. Owns its controls, layouts and menus. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/FormRows.h"
#include "gui/MinimalForm.h"
#include "tools/SceneColorPick.h"

class BodyArea;
class CheckBox;
struct CurrentDrawSettings;
class Label;
class Menu;
class PictureToggleButton;
class Slider;

// The document's forms the panel shows, hides or reads; each is null while that form does not
// exist. Not owned.
struct ControlPanelPartners {
  Form* areaOfInterest = nullptr;
  Form* areaOfInterestPreview = nullptr;
  Form* drawTools = nullptr;
  Form* displacement = nullptr;
  Form* bodyAreaTexture = nullptr;  // the "3D View" form
  Form* keyAlign = nullptr;         // the panel binds nothing before it exists
  Form* lighting = nullptr;
};

class OpacityForm : public MinimalForm {
 public:
  OpacityForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
              int32_t height);
  ~OpacityForm() override;

  // ---- Control and Form overrides, in slot order ------------------------------------------------
  // Nothing at all without a scene and its settings. The stretches follow each other while
  // "Zoom2DLinked" is set; the rotation slider writes "Rotate2DDegrees"; "Vexa" hides the draw
  // tools and displacement forms, lets the preview follow the area-of-interest form and sets the
  // area-of-interest drawing from its state; "Wire" has the slices' outlines rebuilt. Other
  // children: the minimal form's handling.
  void OnChildActivated(Control* child) override;
  // The sliders and labels take the width the margins leave, then the minimal form's layout; then
  // "Linked" is centred under its label.
  void Layout(int32_t marginX, int32_t marginY) override;
  // Hides the panel without an open body area; else binds, enables and colours the controls from
  // the current settings and sets the caption (see OpacityForm.cpp), then the minimal form's
  // update.
  void OnUpdate() override;

  void SetPartners(const ControlPanelPartners& partners) { partners_ = partners; }
  // The action of a "2DMenu" or "3DMenu" item, by its text (the target is not used).
  void OnMenuItem(const std::string& item, Control* target);

  float RotationDegrees() const { return rotation_; }
  Slider& LeftSlider() { return *leftSlider_; }
  Slider& RightSlider() { return *rightSlider_; }
  Slider& LeftScanSlider() { return *leftScanSlider_; }
  Slider& RightScanSlider() { return *rightScanSlider_; }
  Slider& RotationSlider() { return *rotationSlider_; }
  Slider& HorizontalSlider() { return *horizontalSlider_; }
  Slider& VerticalSlider() { return *verticalSlider_; }
  Slider& CenterDistanceSlider() { return *centerDistanceSlider_; }
  Slider& RollSlider() { return *rollSlider_; }
  Slider& Opacity3DBezierSlider() { return *opacity3DBezier_; }
  Slider& Opacity3DScanSlider() { return *opacity3DScan_; }
  CheckBox& LinkedBox() { return *linked_; }
  Label& LinkedLabel() { return *linkedLabel_; }
  PictureToggleButton& Button2D() { return *button2D_; }
  PictureToggleButton& Button3D() { return *button3D_; }
  PictureToggleButton& ButtonWireframe() { return *buttonWireframe_; }
  PictureToggleButton& ButtonProne() { return *buttonProne_; }
  PictureToggleButton& ButtonDraw() { return *buttonDraw_; }
  PictureToggleButton& ButtonAOI() { return *buttonAOI_; }
  PictureToggleButton& ButtonDrill() { return *buttonDrill_; }
  PictureToggleButton& ButtonProximity() { return *buttonProximity_; }
  PictureToggleButton& ButtonDeform() { return *buttonDeform_; }
  Menu& Menu2D() { return *menu2D_; }
  Menu& Menu3D() { return *menu3D_; }
  // Every label of the panel, in the order of the layout's rows.
  std::vector<Label*> Labels() const;

 private:
  // The context menus of "2D" and "3D".
  void BuildMenus();
  void BuildLayout();
  // Shows `form` while `toggle` is checked, else hides it; nothing without the form.
  static void ShowOrHide(Form* form, const CheckBox& toggle);
  // Steps 4 to 7 of the update: bindings, enabled states and label colours.
  void BindToSettings(CurrentDrawSettings& settings);
  void FollowSettings(const CurrentDrawSettings& settings);
  // "Controls", and the pointer's scene position while the coordinates switch is on.
  void UpdateCaption(const CurrentDrawSettings& settings, const BodyArea& area);

  ControlPanelPartners partners_;
  std::unique_ptr<Slider> leftSlider_;
  std::unique_ptr<Slider> rightSlider_;
  std::unique_ptr<Slider> leftScanSlider_;
  std::unique_ptr<Slider> rightScanSlider_;
  std::unique_ptr<Label> rightSliderLabel_;
  std::unique_ptr<Label> leftSliderLabel_;
  float rotation_ = 0;  // the 2D rotation in degrees; written to the settings on every change
  std::unique_ptr<Slider> rotationSlider_;
  std::unique_ptr<Label> rotationLabel_;
  std::unique_ptr<PictureToggleButton> button2D_;
  std::unique_ptr<PictureToggleButton> button3D_;
  std::unique_ptr<PictureToggleButton> buttonWireframe_;
  std::unique_ptr<PictureToggleButton> buttonProne_;
  std::unique_ptr<PictureToggleButton> buttonDraw_;
  std::unique_ptr<PictureToggleButton> buttonAOI_;
  std::unique_ptr<PictureToggleButton> buttonDrill_;
  std::unique_ptr<PictureToggleButton> buttonProximity_;
  std::unique_ptr<PictureToggleButton> buttonDeform_;
  std::unique_ptr<Label> horizontalSliderLabel_;
  std::unique_ptr<Slider> horizontalSlider_;
  std::unique_ptr<Label> linkedLabel_;
  std::unique_ptr<CheckBox> linked_;
  std::unique_ptr<Label> verticalSliderLabel_;
  std::unique_ptr<Slider> verticalSlider_;
  std::unique_ptr<Label> centerDistanceLabel_;
  std::unique_ptr<Slider> centerDistanceSlider_;
  std::unique_ptr<Label> rollLabel_;
  std::unique_ptr<Slider> rollSlider_;
  std::unique_ptr<Label> opacity3DBezierLabel_;
  std::unique_ptr<Slider> opacity3DBezier_;
  std::unique_ptr<Label> opacity3DScanLabel_;
  std::unique_ptr<Slider> opacity3DScan_;
  std::unique_ptr<Menu> menu2D_;
  std::unique_ptr<Menu> menu3D_;
  FormRows layouts_;
  // The record the controls are bound to, kept alive while they are, also after the scene has
  // moved on to a new body area's record.
  std::shared_ptr<CurrentDrawSettings> boundSettings_;
  SceneColorPick colorPick_;
};
