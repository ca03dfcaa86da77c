/*
 * Puts the scene's light on three sliders and a text box. The constructor makes the controls,
 * groups them into labelled rows and lays them out. From then on each update fetches the scene's
 * current settings and binds the sliders to that record's fields, so slider moves need no handler
 * here. The shininess takes another path: it goes from the box to the settings when the box is
 * activated, and updates do not write it back into the box.
 */
#include "tools/LightingForm.h"

#include <algorithm>
#include <cctype>

#include "atlas/CurrentDrawSettings.h"
#include "atlasviews/Scene.h"
#include "core/StringHelpers.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kLightingMargin = 7;
constexpr int32_t kLightingLabelWidth = 90;
constexpr int32_t kLightingSliderHeight = 16;
constexpr int32_t kShininessBoxWidth = 60;
// The light of a fresh settings record; also each slider's "Set Default".
constexpr float kDefaultAmbience = 0.6f, kDefaultDiffuse = 0.15f, kDefaultSpecular = 1.0f;

// Judges one character at a time, so "1.2.3" can still be typed; the text as a whole is tested in
// OnChildActivated. The cast matters because isdigit is undefined for negative values other than
// EOF.
int DigitsAndPoint(int character) {
  return std::isdigit(static_cast<unsigned char>(character)) || character == '.';
}

// The scene's current settings, or none without a scene owner or settings.
std::shared_ptr<CurrentDrawSettings> SceneSettings(Scene* scene) {
  return scene != nullptr ? scene->Settings() : nullptr;
}
}  // namespace

LightingForm::LightingForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                           int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  OwnChild(ambienceLabel_, "", this, "LabelAmbience", 0, 0, kLightingLabelWidth, "Ambience: ", kLabelLeft);
  OwnChild(diffuseLabel_, "", this, "LabelDiffuse", 0, 0, kLightingLabelWidth, "Diffuse: ", kLabelLeft);
  OwnChild(specularLabel_, "", this, "LabelSpecular", 0, 0, kLightingLabelWidth, "Specular: ", kLabelLeft);
  OwnChild(shininessLabel_, "", this, "LabelShininess", 0, 0, kLightingLabelWidth,
           "Shininess: ", kLabelLeft);
  // The sliders are made with width 0 and get their real width from Layout.
  OwnChild(ambience_, "", this, "SliderAmbience", 0, 0, 0, kLightingSliderHeight, true);
  OwnChild(diffuse_, "", this, "SliderDiffuse", 0, 0, 0, kLightingSliderHeight, true);
  OwnChild(specular_, "", this, "SliderSpecular", 0, 0, 0, kLightingSliderHeight, true);
  OwnChild(shininess_, "", this, "TextShininess", 0, 0, kShininessBoxWidth, false, false,
           CaseMode::AsTyped);
  shininess_->charFilter = DigitsAndPoint;
  shininess_->SetText("32.0");

  VerticalLayout* column = Content();
  FormRows::Append(column, {rows_.Row({ambienceLabel_.get(), ambience_.get()}),
                            rows_.Row({diffuseLabel_.get(), diffuse_.get()}),
                            rows_.Row({specularLabel_.get(), specular_.get()}),
                            rows_.Row({shininessLabel_.get(), Toolkit().DefaultSpacer, shininess_.get()})});
  column->AttachChildren();
  SetResizable(true, true, false, false);
  // Has to follow the creation of the sliders, which Layout dereferences.
  Layout(kLightingMargin, kLightingMargin);
}

LightingForm::~LightingForm() = default;

void LightingForm::Layout(int32_t marginX, int32_t marginY) {
  // The sliders take the width the labels leave; a stretched slider would take the rows' height
  // too.
  const int32_t sliderWidth = GetWidth() - 2 * marginX - kLightingLabelWidth;
  for (Slider* slider : {ambience_.get(), diffuse_.get(), specular_.get()})
    slider->SetWidth(std::max(sliderWidth, slider->MinimumWidth()));
  Form::Layout(marginX, marginY);
}

void LightingForm::OnUpdate() {
  Form::OnUpdate();
  const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene_);
  // Without settings the sliders stay bound to the earlier record, which boundSettings_ still
  // holds.
  if (!settings) return;
  boundSettings_ = settings;
  ambience_->Bind(&settings->LightAmbience, 0.0f, 1.0f, kDefaultAmbience);
  diffuse_->Bind(&settings->LightDiffuse, 0.0f, 1.0f, kDefaultDiffuse);
  specular_->Bind(&settings->LightSpecular, 0.0f, 1.0f, kDefaultSpecular);
  // The result is dropped; the call is made to bring each slider to the value it was just bound
  // to.
  for (Slider* slider : {ambience_.get(), diffuse_.get(), specular_.get()}) slider->GetPosition();
}

void LightingForm::OnChildActivated(Control* child) {
  if (child == shininess_.get()) {
    const std::shared_ptr<CurrentDrawSettings> settings = SceneSettings(scene_);
    const std::string text = shininess_->GetText();
    // Text that fails a test leaves the previous exponent in force and stays in the box, so a
    // half-typed entry does no harm to the settings.
    if (!settings || text.empty() || !IsNumber(text)) return;
    const float exponent = ToFloat(text);
    if (exponent != 0.0f) settings->LightShininess = exponent;
    return;
  }
  Form::OnChildActivated(child);
}
