// The panel's update, in this order (every frame while shown):
//   1. no body area open      -> the panel hides itself, nothing else
//   2. "Vexa"                 <- the area-of-interest form's visibility
//   3. hidden draw tools      -> freehand drawing off; hidden area-of-interest form -> its drawing
//   off
//   4. once the key-alignment form exists: sliders (but rotation), "Linked", "2D", "3D", "Wire" and
//      "Prone" bound again to the current settings, the handles moved to the values
//   5. 3D view off            -> the "3D View" form hidden
//   6. enabled states: the 2D controls follow "Enabled2D", the 3D opacities "Enabled3D", "2D" and
//      "3D" are off while the key-alignment form is shown
//   7. label colours: green while their view is on, grey while it is off
//   8. the caption, with the pointer's scene position while the coordinates switch is on
//   9. the minimal form's update
#include "tools/OpacityForm.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "atlas/BodyArea.h"
#include "atlas/CurrentDrawSettings.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/Camera.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/IncrementalSlider.h"
#include "gui/Label.h"
#include "gui/Menu.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/ToggleButton.h"
#include "gui/VerticalLayout.h"
#include "gui/ToolkitContext.h"

namespace {
// The constructor hands this margin to Layout for both directions, and Layout takes it off the
// width twice: a panel 400 wide leaves 386 for a row.
constexpr int32_t kMargin = 7;
constexpr int32_t kSliderHeight = 16;
// Layout reserves this gap between side-by-side columns when it splits a row: once for the two
// fade columns, twice around the link column.
constexpr int32_t kColumnGap = 8;
constexpr int32_t kLinkColumnWidth = 48;
constexpr int32_t kRowLabelWidth = 100;
constexpr const char* kCaption = "Controls";
// A label is green while its view is on, grey while it is off.
constexpr ColorRGBA kViewOnColor = kCheckedCaptionColor;
// Used by FollowSettings for label text only; whether a control reacts to input is set separately
// through SetEnabled.
constexpr ColorRGBA kViewOffColor = kDisabledCaptionColor;

// The toggles' pictures, one each, the same for both states.
enum TogglePicture : int {
  // The numbers after this one count up from 182 by position, so "Wire" gets 183, "2D" 184 and
  // "Prone" 190. Inserting or reordering an entry shifts the pictures of those behind it.
  kAreaOfInterestPicture = 182,
  kWireframePicture,
  kView2DPicture,
  kView3DPicture,
  kDrawPicture,
  kDrillPicture,
  kProximityPicture,
  kDeformPicture,
  kPronePicture,
};

// The switches a menu item inverts, by the item's text.
const std::map<std::string, bool CurrentDrawSettings::*>& InvertingItems() {
  // The texts must match the item strings in BuildMenus exactly, since OnMenuItem looks the
  // clicked text up here. A "Toggle" item that does more than flip one flag, such as "Bounding Box
  // Toggle", has no entry and gets its own branch there. The map is built on the first call and
  // shared afterwards.
  static const std::map<std::string, bool CurrentDrawSettings::*> items = {
      {"Name Toggle", &CurrentDrawSettings::DrawName},
      {"Crosshair Toggle", &CurrentDrawSettings::DrawCrosshairs},
      {"Coordinates Toggle", &CurrentDrawSettings::DrawCoordinates},
      {"Outline Toggle", &CurrentDrawSettings::DrawOutlines},
      {"Clamp Rotation Toggle", &CurrentDrawSettings::ClampRotate3DVerticalDegrees},
      {"Spin Toggle", &CurrentDrawSettings::EnabledSpin},
  };
  return items;
}

void SetEnabled(Control& control, bool enabled) { enabled ? control.Enable() : control.Disable(); }
}  // namespace

// Creates the controls first, then the menus, the rows and the geometry, because BuildMenus and
// BuildLayout use the finished controls. The partner forms are not needed yet: they arrive through
// SetPartners and are looked up when a toggle is clicked or an update runs.
OpacityForm::OpacityForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                         int32_t width, int32_t height)
    : MinimalForm(parent, name, top, left, width, height) {
  // Filled sliders are incremental ones.
  const auto slider = [this](std::unique_ptr<Slider>& slot, const char* sliderName, bool filled,
                             const std::string& tip) {
    // Both kinds go into a slot typed as the base Slider, so Layout and BindToSettings can treat
    // them alike.
    if (filled)
      OwnChild<IncrementalSlider>(slot, tip, this, sliderName, 0, 0, 0, kSliderHeight, true);
    else
      OwnChild(slot, tip, this, sliderName, 0, 0, 0, kSliderHeight, true);
  };
  // The sizes start at 0 here; the widths come from Layout, which the constructor runs once the
  // rows exist.
  const auto label = [this](std::unique_ptr<Label>& slot, const char* labelName, const char* text,
                            int32_t align, const std::string& tip) {
    OwnChild(slot, tip, this, labelName, 0, 0, 0, text, align);
  };
  const auto toggle = [this](std::unique_ptr<PictureToggleButton>& slot, const char* toggleName,
                             int picture, const char* caption, const std::string& tip) {
    OwnChild(slot, tip, this, toggleName, 0, 0, 0, 0, picture, picture, caption);
  };
  slider(leftSlider_, "LeftSlider", true, "Fades the template on the left side.");
  slider(rightSlider_, "RightSlider", true, "Fades the template on the right side.");
  slider(leftScanSlider_, "LeftScanSlider", true, "Fades the scans on the left side.");
  slider(rightScanSlider_, "RightScanSlider", true, "Fades the scans on the right side.");
  // The left-side sliders act on what shows on the right half of the 2D view, and the other way
  // round.
  label(rightSliderLabel_, "RightSliderLabel", "2D Left Half", kLabelCentered, "");
  label(leftSliderLabel_, "LeftSliderLabel", "2D Right Half", kLabelCentered, "");
  const std::string rotationTip = "Rotates the axial slice.";
  slider(rotationSlider_, "RotationSlider", false, rotationTip);
  // This is the one slider bound to a field of the form instead of the settings record, so its
  // binding is made once and stays valid as long as the form lives. OnChildActivated copies the
  // value into the settings; a rotation changed elsewhere is not read back into the slider.
  rotationSlider_->Bind(&rotation_, -180.0f, 180.0f, 0.0f);
  label(rotationLabel_, "RotationLabel", "2D Rotate", kLabelLeft, rotationTip);
  const std::string horizontalTip = "Stretches the template horizontally.";
  slider(horizontalSlider_, "HorizontalSlider", true, horizontalTip);
  label(horizontalSliderLabel_, "HorizontalSliderLabel", "2D Horizontal", kLabelCentered,
        horizontalTip);
  const std::string verticalTip = "Stretches the template vertically.";
  slider(verticalSlider_, "VerticalSlider", true, verticalTip);
  label(verticalSliderLabel_, "VerticalSliderLabel", "2D Vertical", kLabelCentered, verticalTip);
  const std::string distanceTip = "Changes the distance to the template in 3D.";
  slider(centerDistanceSlider_, "CenterDistanceSlider", false, distanceTip);
  label(centerDistanceLabel_, "CenterDistanceLabel", "3D Distance", kLabelLeft, distanceTip);
  const std::string rollTip = "Changes the roll for the view in 3D.";
  slider(rollSlider_, "SliderRoll", false, rollTip);
  label(rollLabel_, "LabelRoll", "3D Roll", kLabelLeft, rollTip);
  const std::string brightnessTip = "Changes the opacity of the template in 3D.";
  slider(opacity3DBezier_, "Opacity3DBezier", true, brightnessTip);
  label(opacity3DBezierLabel_, "Opacity3DBezierLabel", "3D Brightness", kLabelLeft, brightnessTip);
  const std::string scansTip = "Changes the opacity of the scans in 3D.";
  slider(opacity3DScan_, "Opacity3DScan", true, scansTip);
  label(opacity3DScanLabel_, "Opacity3DScanLabel", "3D Scans", kLabelLeft, scansTip);
  const std::string linkTip = "Links the horizontal and vertical stretching.";
  label(linkedLabel_, "LinkedLabel", "Link", kLabelCentered, linkTip);
  // There is no flag to point at yet, hence the null pointer; BindToSettings ties the box to
  // "Zoom2DLinked" during an update.
  OwnChild(linked_, linkTip, this, "Linked", 0, 0, nullptr, false, true);
  toggle(button2D_, "Button2D", kView2DPicture, "2D", "Turns the axial view On/Off.");
  toggle(button3D_, "Button3D", kView3DPicture, "3D", "Turns the 3D view On/Off.");
  toggle(buttonWireframe_, "ButtonWireframe", kWireframePicture, "Wire",
         "Turns the wireframe view for the axial slices On/Off.");
  toggle(buttonProne_, "ButtonProne", kPronePicture, "Prone",
         "Turns Prone View of the axial slices On/Off.");
  toggle(buttonDraw_, "ButtonDraw", kDrawPicture, "Draw",
         "Turns the draw mode for the axial view On/Off.");
  toggle(buttonAOI_, "ButtonAOI", kAreaOfInterestPicture, "Vexa",
         "Turns the Vexa Tool for the axial view On/Off.");
  toggle(buttonDrill_, "ButtonDrill", kDrillPicture, "Drill", "Opens and closes the Drill Tool.");
  toggle(buttonProximity_, "ButtonProximity", kProximityPicture, "Proximity",
         "Opens and closes the Proximity Tool.");
  toggle(buttonDeform_, "ButtonDeform", kDeformPicture, "Deform",
         "Opens and closes the Deformation Tool.");

  // Needs button2D_ and button3D_ to exist, as the menus are attached to them.
  BuildMenus();
  // The click flips the toggle first, so the handler sees the new state.
  buttonAOI_->clicked.connect(
      [this](Control*) { ShowOrHide(partners_.areaOfInterest, *buttonAOI_); });
  // The lambdas capture the form, not the partner pointer, so forms handed over after construction
  // are found at the click.
  buttonDraw_->clicked.connect([this](Control*) { ShowOrHide(partners_.drawTools, *buttonDraw_); });
  buttonDeform_->clicked.connect(
      [this](Control*) { ShowOrHide(partners_.displacement, *buttonDeform_); });

  BuildLayout();
  // Has to run before the panel is placed, because the position is computed from its resulting
  // height and width.
  Layout(kMargin, kMargin);
  const WindowState& window = Toolkit().Window;
  // Puts the lower edge on the window's lower edge and centres the panel: in a 1920 x 1080 window,
  // a panel of 400 x 200 gets top 880 and left 760.
  SetTop(window.Height - GetHeight());
  SetLeft((window.Width - GetWidth()) / 2);
  SetText(kCaption);
  SetDockSide(true, kDockBottom);
}

OpacityForm::~OpacityForm() = default;

// The pointers stay owned by the form and are valid only while it lives.
std::vector<Label*> OpacityForm::Labels() const {
  return {leftSliderLabel_.get(),     rightSliderLabel_.get(),    horizontalSliderLabel_.get(),
          linkedLabel_.get(),         verticalSliderLabel_.get(), rotationLabel_.get(),
          centerDistanceLabel_.get(), rollLabel_.get(),           opacity3DBezierLabel_.get(),
          opacity3DScanLabel_.get()};
}

void OpacityForm::BuildMenus() {
  // The form keeps the menus alive through its unique pointers, while the buttons receive only a
  // raw pointer. The item text is also the key by which OnMenuItem picks the action, so renaming
  // an item here means renaming it there.
  menu2D_ = std::make_unique<Menu>(nullptr, "2DMenu");
  for (const char* item : {"Name Toggle", "Crosshair Toggle", "Change Crosshair Color",
                           "Coordinates Toggle", "Reset View"})
    menu2D_->AddMemberItem(item, this, &OpacityForm::OnMenuItem);
  button2D_->SetContextMenu(menu2D_.get());
  menu3D_ = std::make_unique<Menu>(nullptr, "3DMenu");
  for (const char* item :
       {"Outline Toggle", "Change Outline Color", "Crosshair Toggle", "Change Crosshair Color",
        "Bounding Box Toggle", "Clamp Rotation Toggle", "Free Look Toggle", "3D Window Toggle",
        "Spin Toggle", "Lighting Configuration", "Reset View"})
    menu3D_->AddMemberItem(item, this, &OpacityForm::OnMenuItem);
  button3D_->SetContextMenu(menu3D_.get());
}

void OpacityForm::BuildLayout() {
  std::vector<RowItem> toggles;
  for (PictureToggleButton* toggle :
       {buttonAOI_.get(), buttonWireframe_.get(), button2D_.get(), button3D_.get(),
        buttonDraw_.get(), buttonDrill_.get(), buttonProximity_.get(), buttonDeform_.get(),
        buttonProne_.get()}) {
    // A spacer goes before each toggle except the first, so nine toggles make a row of 17 items
    // with no gap at either end.
    if (!toggles.empty()) toggles.emplace_back(Toolkit().TinySpacer);
    toggles.emplace_back(toggle);
  }
  VerticalLayout* rows = Content();
  FormRows::Append(
      rows, {layouts_.Row({layouts_.Column(
                               {leftSlider_.get(), leftSliderLabel_.get(), leftScanSlider_.get()}),
                           Toolkit().DoubleSpacer,
                           layouts_.Column({rightSlider_.get(), rightSliderLabel_.get(),
                                            rightScanSlider_.get()})}),
             Toolkit().DefaultSpacer, layouts_.Row(toggles), Toolkit().DefaultSpacer,
             layouts_.Row({layouts_.Column({horizontalSliderLabel_.get(), horizontalSlider_.get()}),
                           Toolkit().DoubleSpacer, layouts_.Column({linkedLabel_.get(), linked_.get()}),
                           Toolkit().DoubleSpacer,
                           layouts_.Column({verticalSliderLabel_.get(), verticalSlider_.get()})}),
             layouts_.Row({rotationLabel_.get(), rotationSlider_.get()}),
             layouts_.Row({centerDistanceLabel_.get(), centerDistanceSlider_.get()}),
             layouts_.Row({rollLabel_.get(), rollSlider_.get()}),
             layouts_.Row({opacity3DBezierLabel_.get(), opacity3DBezier_.get()}),
             layouts_.Row({opacity3DScanLabel_.get(), opacity3DScan_.get()})});
  rows->AttachChildren();
}

// Sets widths first, lets the minimal form place the rows, and then corrects the link box, which
// needs the final positions. The vertical margin is only passed on.
void OpacityForm::Layout(int32_t marginX, int32_t marginY) {
  // Stretched sliders would take the rows' height too, so they are given their widths here.
  const int32_t inner = GetWidth() - 2 * marginX;
  // The lower bound matters on a narrow panel: 100 wide with margin 7 leaves 86, and a row slider
  // would get 86 - 100 = -14, so it takes its minimum width instead.
  const auto setWidth = [](Control& control, int32_t width) {
    control.SetWidth(std::max(width, control.MinimumWidth()));
  };
  // With 386 available, each fade column is (386 - 8) / 2 = 189 wide. The integer division drops
  // an odd pixel.
  const int32_t half = (inner - kColumnGap) / 2;
  for (Slider* slider :
       {leftSlider_.get(), leftScanSlider_.get(), rightSlider_.get(), rightScanSlider_.get()})
    setWidth(*slider, half);
  leftSliderLabel_->SetWidth(half);
  rightSliderLabel_->SetWidth(half);
  // The link column and two gaps come off first: (386 - 48 - 16) / 2 = 161 for each stretch
  // column.
  const int32_t stretchWidth = (inner - kLinkColumnWidth - 2 * kColumnGap) / 2;
  setWidth(*horizontalSlider_, stretchWidth);
  setWidth(*verticalSlider_, stretchWidth);
  horizontalSliderLabel_->SetWidth(stretchWidth);
  verticalSliderLabel_->SetWidth(stretchWidth);
  linkedLabel_->SetWidth(kLinkColumnWidth);
  // These five rows share one label width so that their sliders start in line; with 386 available,
  // the sliders get 286.
  for (Label* label : {rotationLabel_.get(), centerDistanceLabel_.get(), rollLabel_.get(),
                       opacity3DBezierLabel_.get(), opacity3DScanLabel_.get()})
    label->SetWidth(kRowLabelWidth);
  for (Slider* slider : {rotationSlider_.get(), centerDistanceSlider_.get(), rollSlider_.get(),
                         opacity3DBezier_.get(), opacity3DScan_.get()})
    setWidth(*slider, inner - kRowLabelWidth);

  // Must follow the widths above, which it works with, and precede the centring below, which reads
  // the label's new position.
  MinimalForm::Layout(marginX, marginY);
  // Label middle minus half the box: a label at 180 with width 48 and a box 16 wide give 180 + 24
  // - 8 = 196.
  linked_->SetLeft(linkedLabel_->GetLeft() + linkedLabel_->GetWidth() / 2 -
                   linked_->GetWidth() / 2);
}

void OpacityForm::ShowOrHide(Form* form, const CheckBox& toggle) {
  if (form == nullptr) return;
  toggle.IsChecked() ? form->Show() : form->Hide();
}

void OpacityForm::OnChildActivated(Control* child) {
  Scene* scene = scene_;
  // Holding the shared pointer locally keeps the record alive until the handler returns, even if
  // the scene changes to another one meanwhile.
  const std::shared_ptr<CurrentDrawSettings> settings =
      scene != nullptr ? scene->Settings() : nullptr;
  if (!settings) return;
  if (child == horizontalSlider_.get()) {
    // The moved slider's value wins: horizontal at 0.7 sets vertical to 0.7, and the other handle
    // catches up when the next update rebinds it. Ticking the link box does not level the two
    // stretches in this handler; that waits for a slider to be moved.
    if (settings->Zoom2DLinked) settings->Zoom2DVerticalStretch = settings->Zoom2DHorizontalStretch;
  } else if (child == verticalSlider_.get()) {
    if (settings->Zoom2DLinked) settings->Zoom2DHorizontalStretch = settings->Zoom2DVerticalStretch;
  } else if (child == rotationSlider_.get()) {
    settings->Rotate2DDegrees = rotation_;
  } else if (child == buttonAOI_.get()) {
    // The area-of-interest tool works alone: the other drawing tools go away, on or off.
    if (partners_.drawTools != nullptr) partners_.drawTools->Hide();
    // Hiding the draw tools above also ends freehand drawing, because OnUpdate clears
    // "FreehandMode" while that form is hidden.
    if (partners_.displacement != nullptr) partners_.displacement->Hide();
    if (Form* preview = partners_.areaOfInterestPreview;
        preview != nullptr && partners_.areaOfInterest != nullptr)
      partners_.areaOfInterest->IsHidden() ? preview->Hide() : preview->Show();
    // Taken from the button, not the form; OnUpdate clears the mode again if the area-of-interest
    // form turns out to be hidden.
    settings->AreaOfInterestMode = buttonAOI_->IsChecked();
  } else if (child == buttonWireframe_.get()) {
    // The toggle is bound to "DrawWireframe", so the flag itself needs no write here.
    ObjectStateRegistry::CountDisplayChange();  // the slices' outlines are drawn anew
  } else {
    // "2D", "3D", "Prone" and "Linked" need no branch because their bindings carry the new state;
    // "Draw" and "Deform" act through their clicked handlers.
    MinimalForm::OnChildActivated(child);
  }
}

// Colours, lighting and "Reset View" are dealt with first because they do not need a settings
// record; the items below the settings check do. A text that matches no branch has no effect.
void OpacityForm::OnMenuItem(const std::string& item, Control*) {
  Scene* scene = scene_;
  if (item == "Change Crosshair Color") {
    // The picker stays in use after this call returns: OnUpdate calls its Follow in each update
    // that finds an open body area.
    colorPick_.Open(CursorCrosshairColor());
    return;
  }
  if (item == "Change Outline Color") {
    colorPick_.Open(OutlineColor());
    return;
  }
  if (item == "Lighting Configuration") {
    if (partners_.lighting == nullptr) return;
    partners_.lighting->Show();
    // Also raises a lighting form that was already visible but covered.
    partners_.lighting->BringToFront();
    return;
  }
  if (item == "Reset View") {
    if (BodyArea* area = scene != nullptr ? scene->CurrentBodyArea() : nullptr) area->ResetView();
    return;
  }
  const std::shared_ptr<CurrentDrawSettings> settings =
      scene != nullptr ? scene->Settings() : nullptr;
  if (!settings) return;
  if (const auto found = InvertingItems().find(item); found != InvertingItems().end()) {
    // The member pointer from the table applied to the record gives a reference to the real field,
    // so the inversion below changes the settings directly.
    bool& flag = (*settings).*(found->second);
    flag = !flag;
    return;
  }
  Form* threeDView = partners_.bodyAreaTexture;
  if (item == "Bounding Box Toggle") {
    // Switches the 3D view on if its form is hidden; the box flag below is inverted in either
    // case, with or without that form.
    if (threeDView != nullptr && threeDView->IsHidden()) settings->Enabled3D = true;
    settings->ShowBoundingBox = !settings->ShowBoundingBox;
  } else if (item == "3D Window Toggle") {
    if (threeDView == nullptr) return;
    // The flag has to be on before the form appears, since FollowSettings hides the form in any
    // update that finds "Enabled3D" off. Closing the window this way leaves the flag on.
    if (threeDView->IsHidden()) settings->Enabled3D = true;
    threeDView->ToggleVisible();
  } else if (item == "Free Look Toggle") {
    // The scene cannot be null here, because the settings checked above came from it.
    const std::shared_ptr<Camera> camera = scene->SceneCamera();
    if (!camera) return;
    // The roll is cleared on entering and on leaving free look. Its slider is bound to this field,
    // so the handle returns to 0 with the next binding.
    settings->Rotate3DRoll = 0;
    camera->free_mode = !camera->free_mode;
    scene->TakeFocus();  // the held keys move the free camera
  }
}

void OpacityForm::OnUpdate() {
  Scene* scene = scene_;
  if (scene == nullptr || scene->CurrentBodyArea() == nullptr) {
    Hide();
    return;
  }
  Form* areaOfInterest = partners_.areaOfInterest;
  // The toggle mirrors the form, so it stays right when the form is shown or hidden by something
  // other than this button.
  if (areaOfInterest != nullptr) buttonAOI_->SetFlag(!areaOfInterest->IsHidden());
  if (const std::shared_ptr<CurrentDrawSettings> settings = scene->Settings()) {
    // A missing draw tools form leaves freehand drawing as it is; only an existing, hidden one
    // switches it off.
    if (partners_.drawTools != nullptr && partners_.drawTools->IsHidden())
      settings->FreehandMode = false;
    if (areaOfInterest != nullptr && areaOfInterest->IsHidden())
      settings->AreaOfInterestMode = false;
    if (partners_.keyAlign != nullptr) {
      // Replacing this pointer may free the previous record while the controls still point into
      // it, so the rebinding must follow at once, with no control read in between.
      boundSettings_ = settings;
      BindToSettings(*settings);
      FollowSettings(*settings);
    }
    // Outside the key-alignment check, so the caption is kept up to date even before that form
    // exists.
    UpdateCaption(*settings, *scene->CurrentBodyArea());
  }
  colorPick_.Follow();
  MinimalForm::OnUpdate();
}

// The controls keep raw pointers into the record passed in, so it must outlive the binding;
// OnUpdate stores it in boundSettings_ beforehand.
void OpacityForm::BindToSettings(CurrentDrawSettings& settings) {
  // A row holds the slider, its field, the range and the default. The distance limits are read
  // from the record itself, so a changed limit takes effect with the next update. The rotation
  // slider is left out because it stays bound to rotation_.
  const struct {
    Slider* slider;
    float* value;
    float minimum, maximum, defaultValue;
  } sliders[] = {
      {leftSlider_.get(), &settings.Opacity2DBezierLeft, 0, 1, 0.5f},
      {leftScanSlider_.get(), &settings.Opacity2DScanLeft, 0, 1, 1},
      {rightSlider_.get(), &settings.Opacity2DBezierRight, 0, 1, 0.5f},
      {rightScanSlider_.get(), &settings.Opacity2DScanRight, 0, 1, 1},
      {horizontalSlider_.get(), &settings.Zoom2DHorizontalStretch, 0, 1, 0.5f},
      {verticalSlider_.get(), &settings.Zoom2DVerticalStretch, 0, 1, 0.5f},
      {centerDistanceSlider_.get(), &settings.TranslateZ3D, settings.TranslateZ3DMin,
       settings.TranslateZ3DMax, 1},
      {rollSlider_.get(), &settings.Rotate3DRoll, -180, 180, 0},
      {opacity3DBezier_.get(), &settings.Opacity3DBezier, 0, 1, 0.75f},
      {opacity3DScan_.get(), &settings.Opacity3DScan, 0, 1, 0.04f},
  };
  for (const auto& bound : sliders) {
    bound.slider->Bind(bound.value, bound.minimum, bound.maximum, bound.defaultValue);
    // Called for its effect on the handle; the result is not used.
    bound.slider->GetPosition();
  }
  linked_->Bind(&settings.Zoom2DLinked, false);
  button2D_->Bind(&settings.Enabled2D, false);
  button3D_->Bind(&settings.Enabled3D, false);
  buttonWireframe_->Bind(&settings.DrawWireframe, false);
  buttonProne_->Bind(&settings.DrawProne, false);
}

// Requires the key-alignment form to exist, as it is dereferenced without a test; OnUpdate calls
// this only after checking. It runs after BindToSettings and reads the same record.
void OpacityForm::FollowSettings(const CurrentDrawSettings& settings) {
  if (!settings.Enabled3D && partners_.bodyAreaTexture != nullptr)
    partners_.bodyAreaTexture->Hide();
  // The list type is spelled out because the pointers are of different control classes and no
  // common type could be deduced. "Wire", "Drill", "Proximity" and "Deform" are not in it, so this
  // method leaves their enabled state alone.
  for (Control* control : std::initializer_list<Control*>{
           buttonAOI_.get(), buttonDraw_.get(), buttonProne_.get(), leftSlider_.get(),
           rightSlider_.get(), leftScanSlider_.get(), rightScanSlider_.get(),
           horizontalSlider_.get(), verticalSlider_.get(), linked_.get(), rotationSlider_.get()})
    SetEnabled(*control, settings.Enabled2D);
  // While the alignment form is visible, the 2D and 3D views cannot be switched with these two
  // toggles; hiding it frees them with the next update.
  const bool aligning = !partners_.keyAlign->IsHidden();
  SetEnabled(*button2D_, !aligning);
  SetEnabled(*button3D_, !aligning);
  SetEnabled(*opacity3DBezier_, settings.Enabled3D);
  SetEnabled(*opacity3DScan_, settings.Enabled3D);
  for (Label* label :
       {rotationLabel_.get(), leftSliderLabel_.get(), rightSliderLabel_.get(),
        horizontalSliderLabel_.get(), linkedLabel_.get(), verticalSliderLabel_.get()})
    label->SetTextColor(settings.Enabled2D ? kViewOnColor : kViewOffColor);
  // "3D Distance" and "3D Roll" are in neither label list, so their text colour is not changed
  // here, nor are their sliders disabled.
  for (Label* label : {opacity3DBezierLabel_.get(), opacity3DScanLabel_.get()})
    label->SetTextColor(settings.Enabled3D ? kViewOnColor : kViewOffColor);
}

void OpacityForm::UpdateCaption(const CurrentDrawSettings& settings, const BodyArea& area) {
  std::string caption = kCaption;
  if (settings.DrawCoordinates)
    caption += " - (" + DoubleToString(area.HoverPoint[0]) + ", " +
               DoubleToString(area.HoverPoint[1]) + ", " + DoubleToString(area.HoverPoint[2]) + ")";
  // This runs in every update with settings, so the text is set only when it differs, for instance
  // when the pointer moved or the coordinates switch changed.
  if (caption != Text()) SetText(caption);
}
