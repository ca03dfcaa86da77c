/*
 * Lets the user switch the displacement on, pick its centre and set its two strengths. The sliders
 * write straight into MassEffect and Infiltration, and the centre arrives through a callback
 * installed in the scene's current body area while the select button is checked. The form also
 * registers itself as the one displacement tool, which TheDisplacementTool hands out. Because the
 * callback and the registration hold plain pointers to the form, the destructor withdraws both.
 */
#include "atlasviews/DisplacementForm.h"

#include "atlasviews/Scene.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kMargin = 7;
constexpr int32_t kLabelWidth = 150;
constexpr int32_t kSliderHeight = 16;
// The shader receives the square root of the infiltration, so the slider's full range reaches
// about 0.177 there.
constexpr float kMaximumInfiltration = 0.03125f;
// The switch shows 195 while off and 194 while on.
constexpr int kSwitchOffPicture = 195, kSwitchOnPicture = 194;
constexpr int kSelectPicture = 165, kSelectCheckedPicture = 166;
}  // namespace

// Returns a reference, so the same function serves to read the tool and to replace it. It is null
// while no form is registered.
DisplacementForm*& TheDisplacementTool() {
  static DisplacementForm* tool = nullptr;
  return tool;
}

DisplacementForm::DisplacementForm(Control* parent, const std::string& name, int32_t top,
                                   int32_t left, int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  OwnChild(enableButton_, "", this, "EnableDisplacement", 0, 0, 0, 0, kSwitchOffPicture,
           kSwitchOnPicture, "On/Off");
  // The tool starts switched on, but both sliders start at 0, so no vertex moves until they are
  // raised.
  enableButton_->SetFlag(true);
  OwnChild(selectButton_, "", this, "ButtonSelect", 0, 0, 0, 0, kSelectPicture,
           kSelectCheckedPicture, "Select");
  OwnChild(positionLabel_, "", this, "SelectPositionLabel", 0, 0, kLabelWidth, "", kLabelLeft);
  OwnChild(amplitudeLabel_, "", this, "LabelAmplitude", 0, 0, kLabelWidth,
           "Mass Effect: ", kLabelLeft);
  OwnChild(infiltrationLabel_, "", this, "LabelSlopeEdge", 0, 0, kLabelWidth,
           "Infiltration: ", kLabelLeft);
  // What remains of the form's width after both margins, the label and the spacer between label
  // and slider. A width of 400 leaves 236 less the spacer.
  const int32_t sliderWidth = width - 2 * kMargin - kLabelWidth - Toolkit().DefaultSpacer->GetWidth();
  OwnChild(amplitude_, "This controls how much mass effect the displacement exhibits.", this,
           "Amplitude", 0, 0, sliderWidth, kSliderHeight, true);
  amplitude_->Bind(&MassEffect, 0.0f, 1.0f, 0.0f);
  OwnChild(infiltration_, "This controls how much infiltration the displacement exhibits.", this,
           "Infiltration", 0, 0, sliderWidth, kSliderHeight, true);
  infiltration_->Bind(&Infiltration, 0.0f, kMaximumInfiltration, 0.0f);

  VerticalLayout* column = Content();
  FormRows::Append(
      column,
      {rows_.Row({enableButton_.get(), Toolkit().DefaultSpacer, selectButton_.get(), Toolkit().DefaultSpacer,
                  positionLabel_.get()}),
       Toolkit().DefaultSpacer, rows_.Row({amplitudeLabel_.get(), Toolkit().DefaultSpacer, amplitude_.get()}),
       Toolkit().DefaultSpacer, rows_.Row({infiltrationLabel_.get(), Toolkit().DefaultSpacer, infiltration_.get()})});
  column->AttachChildren();
  Layout(kMargin, kMargin);
  // The form constructed last becomes the tool, replacing any earlier one.
  TheDisplacementTool() = this;
}

DisplacementForm::~DisplacementForm() {
  // A newer form may have taken the place since, and its registration must survive this one's end.
  if (TheDisplacementTool() == this) TheDisplacementTool() = nullptr;
  // The body area would otherwise keep calling into a destroyed form. A callback that belongs to
  // another user is left alone.
  if (BodyArea* area = SceneBodyArea(); area != nullptr && area->PointPick.user == this)
    area->PointPick.Clear();
}

bool DisplacementForm::IsOn() const { return enableButton_->IsChecked(); }
bool DisplacementForm::IsPicking() const { return selectButton_->IsChecked(); }

// Null without a scene, and also when the scene has no current body area; callers check for it.
BodyArea* DisplacementForm::SceneBodyArea() const {
  Scene* scene = scene_;
  return scene ? scene->CurrentBodyArea() : nullptr;
}

void DisplacementForm::InstallCallback(BodyArea& area) {
  // The form's pointer goes along as user data, which is how PickCallback finds its way back to
  // the object.
  area.PointPick.Set(&DisplacementForm::PickCallback, this);
}

void DisplacementForm::OnUpdate() {
  Form::OnUpdate();
  BodyArea* area = SceneBodyArea();
  // Repeated at each update while picking, because the scene's current body area can change and
  // the new one needs the callback too.
  if (area != nullptr && IsPicking()) InstallCallback(*area);
}

void DisplacementForm::OnChildActivated(Control* child) {
  // The select button is dealt with entirely here and does not reach the base form. Checking it
  // installs the callback at once, without waiting for the next update.
  if (child == selectButton_.get()) {
    if (BodyArea* area = SceneBodyArea()) {
      if (IsPicking())
        InstallCallback(*area);
      else
        area->PointPick.Clear();
    }
    return;
  }
  Form::OnChildActivated(child);
}

void DisplacementForm::OnPointPicked(double x, double y, double z) {
  // A hidden form takes no picks: it drops the callback and keeps the previous position.
  if (IsHidden()) {
    if (BodyArea* area = SceneBodyArea()) area->PointPick.Clear();
    return;
  }
  Log(DoubleToString(x) + "\\" + DoubleToString(y) + "\\" + DoubleToString(z));
  // Keeps the full precision, while the label shows whole numbers cut toward zero: 12.9 appears as
  // 12. Picking stays on, so a further pick replaces this position.
  PickedPosition = {x, y, z};
  positionLabel_->SetText(FormatString(
      "(%ld, %ld, %ld)", static_cast<long>(static_cast<int32_t>(x)),
      static_cast<long>(static_cast<int32_t>(y)), static_cast<long>(static_cast<int32_t>(z))));
}

// A static function, since the body area stores a plain function pointer. `user` must be the form
// that InstallCallback passed.
void DisplacementForm::PickCallback(void* user, double x, double y, double z) {
  static_cast<DisplacementForm*>(user)->OnPointPicked(x, y, z);
}
