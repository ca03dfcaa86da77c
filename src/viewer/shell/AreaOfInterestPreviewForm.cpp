#include "viewer/shell/AreaOfInterestPreviewForm.h"

#include <GL/glew.h>

#include <algorithm>

#include "atlas/BodyArea.h"
#include "atlas/DrawnElements.h"
#include "atlasviews/BodyAreaSliceViews.h"
#include "atlasviews/Scene.h"
#include "core/StringHelpers.h"
#include "gui/Font.h"
#include "gui/FormChild.h"
#include "gui/GLNesting.h"
#include "gui/MouseEventArgs.h"
#include "gui/PictureButton.h"
#include "gui/ToolkitContext.h"
#include "gui/SubView.h"
#include "gui/VerticalLayout.h"
#include "viewer/shell/AreaOfInterestForm.h"
#include "viewer/shell/DocumentForms.h"

namespace {

BodyArea* OpenBodyArea(Scene* scene) {
  return scene != nullptr ? scene->CurrentBodyArea() : nullptr;
}

}  // namespace

AreaOfInterestPreviewItem::AreaOfInterestPreviewItem(Control* parent, Scene* scene,
                                                     int32_t slice_index, int32_t width)
    : Control(parent, "AreaOfInterestPreviewItem " + IntToString(slice_index), 0, 0, width, width),
      scene_(scene),
      sliceIndex_(slice_index) {
  BodyArea* area = OpenBodyArea(scene_);
  if (area != nullptr && slice_index >= 0 &&
      slice_index < static_cast<int32_t>(area->SliceRecords.size()))
    sliceNumber_ = area->SliceRecords[static_cast<size_t>(slice_index)]->SliceNumber;
}

void AreaOfInterestPreviewItem::Layout(int32_t, int32_t) {
  if (GetParent() == nullptr) return;
  const int32_t side = std::max(0, GetParent()->GetWidth() - 20);
  SetWidth(side);
  SetHeight(side);
}

// The item's slice as the axial view draws it (scan, structures and the drawn area), without the
// crosshair, scaled so that the body area's largest extent spans the item at the view's zoom.
void AreaOfInterestPreviewItem::OnDraw() {
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  BodyArea* area = OpenBodyArea(scene_);
  const std::shared_ptr<CurrentDrawSettings> settings =
      area != nullptr ? scene_->Settings() : nullptr;
  if (area != nullptr && settings) {
    const double largest = std::max({area->ScaleX, area->ScaleY, area->ScaleZ});
    const double smallest = std::min({area->ScaleX, area->ScaleY, area->ScaleZ});
    const double s =
        smallest > 0 ? std::max(GetWidth(), GetHeight()) * settings->Zoom2D / largest : 0;
    const bool crosshairs = settings->DrawCrosshairs;
    settings->DrawCrosshairs = false;
    GL::PushMatrix();
    glTranslated(GetWidth() / 2.0, GetHeight() / 2.0, 0);
    glScaled(s, s, 1);
    glColor4ub(255, 255, 255, alpha);
    DrawAxialSlice(*scene_, *area, sliceNumber_);
    GL::PopMatrix();
    settings->DrawCrosshairs = crosshairs;
  }
  if (Toolkit().DefaultFont) {
    const ColorRGBA& colour = IsHoverControl(this) ? HoverColor() : ColorRGBA{255, 255, 255, 255};
    glColor4ub(colour.r, colour.g, colour.b, alpha);
    Toolkit().DefaultFont->DrawText(IntToString(sliceNumber_), 0, 0);
  }
}

void AreaOfInterestPreviewItem::OnClick(MouseEventArgs& event) {
  if (event.handled) return;
  BodyArea* area = OpenBodyArea(scene_);
  if (area == nullptr) return;
  // The slice navigation's own depth for the slice, so the view lands on this thumbnail's slice
  // whatever the first record is.
  area->GoToSlice(sliceNumber_);
  event.handled = true;
}

void AreaOfInterestPreviewItem::OnLeftDrag(MouseEventArgs& event) {
  if (event.dragEnded) OnClick(event);
}

void AreaOfInterestPreviewItem::OnRightDrag(MouseEventArgs& event) {
  if (event.dragEnded) OnClick(event);
}

AreaOfInterestPreviewForm::AreaOfInterestPreviewForm(Control* parent, const std::string& name,
                                                     int32_t top, int32_t left, int32_t width,
                                                     int32_t height)
    : MinimalForm(parent, name, top, left, width, height) {
  SetMenuEnabled(false);
  SetResizable(false, false, false, false);
  if (MinimizeBox() != nullptr) MinimizeBox()->Hide();
  OwnChild(preview_, "", this, "PreviewControl", 0, 0, width, height, false, 0, 0);
  // A thumbnail draws its slice at the main view's zoom, larger than its square: each is cut to
  // its own square inside the strip, so that none covers another's number or leaves the strip.
  preview_->SetClip(true);
  Content()->AddStretched(preview_.get());
  Content()->AttachChildren();
  AddChild(preview_.get());  // the stretch places the view but does not attach it
  Layout(7, 7);
  finished_ = DrawnElementFinished().connect([this] { RebuildList(); });
}

AreaOfInterestPreviewForm::~AreaOfInterestPreviewForm() = default;

void AreaOfInterestPreviewForm::OnUpdate() {
  MinimalForm::OnUpdate();
  AreaOfInterestForm* bar = TheDocumentForms().areaOfInterest;
  // Only the hidden flag follows the bar: Show would raise the form over every form each frame.
  if (bar == nullptr || bar->IsHidden()) Hide();
  if (GetWidth() < 50) SetWidth(50);
}

void AreaOfInterestPreviewForm::RebuildList() {
  BodyArea* area = OpenBodyArea(scene_);
  if (area == nullptr) return;
  std::vector<int32_t> indices;
  ListSlicesWithDrawnAreas(*area, indices);
  preview_->DeleteChildren();
  for (const int32_t index : indices)
    preview_->AddContentChild(
        new AreaOfInterestPreviewItem(preview_.get(), scene_, index, GetWidth() - 20));
  preview_->Refresh();
}
