/*
 * Draws one region's report line and turns pointer events on it into highlights, page openings and
 * visibility changes. The structure's state comes from the shared registry, so OnUpdate picks up
 * changes made elsewhere each time it runs. Events reach it in the heading's space; only the check
 * box needs them shifted into the link's own. Actions on the structure need both a state and a
 * scene, while ticking needs neither.
 */
#include "tools/DiagnosticLink.h"

#include <GL/gl.h>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/StructureMenu.h"
#include "gui/CheckBox.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/HeldKeys.h"
#include "gui/ToolkitContext.h"
#include "tools/DiagnosticHeading.h"

namespace {

constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr int32_t kBoxLeft = 20;  // indents the line under its heading's text
constexpr int32_t kTextGap = 28;  // from the check box's width to the text

}  // namespace

DiagnosticLink::DiagnosticLink(int32_t uid, DiagnosticHeading* heading, const std::string& text,
                               bool enabled)
    : Control(heading, "DiagnosticLink", 0, 0, 0, 0), heading_(heading), enabled_(enabled) {
  SetText(text);
  // The box works on enabled_ itself, so a tick needs no copying before the heading's ReportText
  // reads it.
  box_ = std::make_unique<CheckBox>(this, "Enabled", 0, kBoxLeft, &enabled_, false, true);
  AddChild(box_.get());
  if (uid != 0) state_ = ObjectStateRegistry::GetOrCreate(uid);
  // Gives the link a size and at least one line before its heading wraps it with the real width
  // and row.
  WrapTo(0, 0);
}

DiagnosticLink::~DiagnosticLink() = default;

MouseEventArgs DiagnosticLink::Local(const MouseEventArgs& event) const {
  MouseEventArgs local = event;
  local.x -= left;
  local.y -= top;
  return local;
}

int32_t DiagnosticLink::TextLeft() const { return box_->GetWidth() + kBoxLeft + kTextGap; }

void DiagnosticLink::WrapTo(int32_t width, int32_t row) {
  row_ = row;
  const Font* font = Toolkit().DefaultFont.get();
  lines_ =
      font != nullptr ? font->WrapText(text, width - TextLeft()) : std::vector<std::string>{text};
  if (lines_.empty()) lines_.emplace_back();
  const int32_t text_width = font != nullptr ? font->MaxLineWidth(lines_) : 0;
  SetWidth(text_width + box_->GetWidth() + 40);
  // A box 16 high, rows of 20 and three lines give 16 + 40 = 56.
  SetHeight(box_->GetHeight() + row * (static_cast<int32_t>(lines_.size()) - 1));
}

void DiagnosticLink::OnChildActivated(Control* child) {
  if (child == box_.get()) NotifyParent();
}

void DiagnosticLink::OnUpdate() {
  if (heading_->IsHoverItem(this) || (state_ != nullptr && state_->Highlighted))
    color_ = kWhite;
  else if (state_ != nullptr && (state_->ShowLeft || state_->ShowRight))
    color_ = ColorRGBA{state_->Color[0], state_->Color[1], state_->Color[2], 255};
  else
    color_ = kReportLinkColor;
}

void DiagnosticLink::OnDraw() {
  if (!Toolkit().DefaultFont) return;
  glColor4ub(color_.r, color_.g, color_.b, Toolkit().Window.GuiAlpha);
  for (std::size_t i = 0; i < lines_.size(); ++i)
    Toolkit().DefaultFont->DrawText(lines_[i], TextLeft(), static_cast<int32_t>(i) * row_);
}

void DiagnosticLink::OnMouseMove(MouseEventArgs& event) {
  if (event.handled || !Contains(event) || state_ == nullptr || scene_ == nullptr) return;
  // Cleared first, so that the highlight of the line left behind does not stay beside the new one.
  ObjectStateRegistry::ClearHighlight(false, scene_->Actions());
  ObjectStateRegistry::Highlight(state_, true, scene_->Actions());
  heading_->SetHoverItem(this);
  SetCursorShape(kHelpCursor);
  event.handled = true;
}

void DiagnosticLink::OnLeftClick(MouseEventArgs& event) {
  // The box comes first, so a line without a structure can still be ticked, and a tick does not
  // also open the page.
  MouseEventArgs local = Local(event);
  box_->OnLeftClick(local);  // a toggle reaches OnChildActivated, which tells the heading
  if (local.handled) {
    event.handled = true;
    return;
  }
  if (event.handled || !Contains(event) || state_ == nullptr) return;
  if (!Toolkit().Window.StartupDone || scene_ == nullptr) return;
  ObjectStateRegistry::ClearHighlight(false, scene_->Actions());
  ObjectStateRegistry::Highlight(state_, true, scene_->Actions());
  if (ShiftHeld()) {
    // A structure shown on one side only counts as shown, so Shift hides it on both; one hidden on
    // both sides is brought back on both.
    const bool shown = !state_->ShowLeft && !state_->ShowRight;
    SetObjectVisibility(state_, true, true, shown, shown);
  } else {
    scene_->Actions().OpenStructurePage(state_->Uid);
  }
  NotifyParent();
  event.handled = true;
}

void DiagnosticLink::OnRightClick(MouseEventArgs& event) {
  if (event.handled || !Contains(event) || state_ == nullptr || StructureContextMenu() == nullptr ||
      scene_ == nullptr)
    return;
  OpenStructureMenu(*state_, scene_->Actions());
  NotifyParent();
  event.handled = true;
}
