/*
 * Connects a check box and a slider to one clip-plane record. The slider writes fraction_ and the
 * check box writes the record's enabled flag through their bindings; RecomputePlane then turns
 * axis, side and fraction into the record's plane and cap. Without a record the row still keeps
 * its state, and SetRecord applies that state to the record it is given later.
 */
#include "atlasviews/ClipPlaneSetting.h"

#include <algorithm>

#include <tinyxml.h>

#include "gui/CheckBox.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"

namespace {
constexpr int32_t kSliderHeight = 20;
}

ClipPlaneSetting::ClipPlaneSetting(Control* parent, int32_t index, ClipPlaneRecord* record,
                                   int32_t width)
    : Control(parent, "Setting", 0, 0, width, kSliderHeight),
      record_(record),
      planeNumber_(index),
      axis_(index / 2),
      side_(index % 2) {
  enabledBox_ = std::make_unique<CheckBox>(this, "Enabled", 0, 0,
                                           record ? &record->enabled : nullptr, false, false);
  fractionSlider_ = std::make_unique<Slider>(this, "Fraction", 0, 0, width, kSliderHeight, true);
  fractionSlider_->Bind(&fraction_, 0.0f, 1.0f, 0.5f);
  AddChild(enabledBox_.get());
  AddChild(fractionSlider_.get());
  Layout(0, 0);
}

ClipPlaneSetting::~ClipPlaneSetting() = default;

bool ClipPlaneSetting::IsOn() const { return enabledBox_->IsChecked(); }

void ClipPlaneSetting::SetRecord(ClipPlaneRecord* record) {
  // Read before the rebind, so that the row's own state is carried over and not the flag the new
  // record holds.
  const bool on = IsOn();
  record_ = record;
  enabledBox_->Bind(record != nullptr ? &record->enabled : nullptr, false);
  enabledBox_->SetFlag(on);
  if (on) RecomputePlane();
}

void ClipPlaneSetting::OnUpdate() {
  if (IsOn())
    fractionSlider_->Show();
  else
    fractionSlider_->Hide();
  Layout(0, 0);
}

void ClipPlaneSetting::Layout(int32_t, int32_t) {
  SetHeight(std::max(enabledBox_->GetHeight(), fractionSlider_->GetHeight()));
  // The check box's right edge decides where the slider starts. The width stops at 0 when the
  // parent is narrower than that.
  const int32_t sliderLeft = enabledBox_->Right() + Toolkit().DefaultSpacer->GetWidth();
  const int32_t rightEdge = GetParent() ? GetParent()->GetWidth() : GetWidth();
  fractionSlider_->SetLeft(sliderLeft);
  fractionSlider_->SetWidth(std::max(0, rightEdge - sliderLeft));
}

void ClipPlaneSetting::RecomputePlane() {
  if (record_ != nullptr) {
    // Gives the record its GL plane number, which is -1 until this first runs.
    record_->plane.number = planeNumber_;
    SetCapQuad(CutCorners(axis_, side_, fraction_), *record_);
  }
}

bool ClipPlaneSetting::SaveOrLoadState(bool save, int32_t, TiXmlNode* node) {
  if (node == nullptr) return false;
  if (save) {
    auto* element = new TiXmlElement(Name());
    element->SetAttribute("Index", planeNumber_);
    // The node takes ownership of the element. The two controls then write inside it, just as they
    // read from the row's element when loading.
    node->LinkEndChild(element);
    node = element;
  }
  return enabledBox_->SaveOrLoadState(save, 0, node) &&
         fractionSlider_->SaveOrLoadState(save, 0, node);
}

void ClipPlaneSetting::OnChildActivated(Control* child) {
  if (child != enabledBox_.get() && child != fractionSlider_.get()) return;
  // The plane is computed before the list is told, so the record is up to date when the list
  // enables it.
  RecomputePlane();
  NotifyParent();
}
