/*
 * Draws a structure's text as a link and turns mouse events on it into changes of shared structure
 * state and requests to the scene. OnUpdate binds the registry's state for the UID; until then the
 * text has its default colour unless hovered, and hovering highlights nothing. The move and click
 * handlers skip events already handled and mark those they take.
 */
#include "tools/ElementLink.h"

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/StructureMenu.h"
#include "gui/CursorShape.h"
#include "gui/HeldKeys.h"
#include "gui/ToolkitContext.h"

namespace {
constexpr ColorRGBA kElementLinkWhite{255, 255, 255, 255};
}  // namespace

ElementLink::ElementLink(Control* parent, int32_t uid)
    : Label(parent, "ElementLink", 0, 0, 0, "", kLabelLeft), uid_(uid) {}

bool ElementLink::Contains(const MouseEventArgs& event) {
  if (hidden || disabled) return false;
  return event.x >= left && event.x <= left + width && event.y >= top && event.y <= top + height;
}

void ElementLink::OnUpdate() {
  if (state_ == nullptr) state_ = ObjectStateRegistry::GetOrCreate(uid_);
}

ColorRGBA ElementLink::CurrentColor() const {
  // Hover and highlight win over the structure's own colour, so a shown structure still turns
  // white under the pointer.
  if (IsHoverControl(this) || (state_ != nullptr && state_->Highlighted)) return kElementLinkWhite;
  if (state_ != nullptr && (state_->ShowLeft || state_->ShowRight))
    return ColorRGBA{state_->Color[0], state_->Color[1], state_->Color[2], 255};
  return DefaultHoverColor;
}

void ElementLink::OnDraw() { DrawText(CurrentColor()); }

void ElementLink::HighlightStructure() {
  // Clearing has to come first, or it would wipe the highlight set on the next line.
  ObjectStateRegistry::ClearHighlight(false, scene_->Actions());
  ObjectStateRegistry::Highlight(state_, true, scene_->Actions());  // the key views follow the name
}

void ElementLink::OnMouseMove(MouseEventArgs& event) {
  if (event.handled || state_ == nullptr || scene_ == nullptr) return;
  HighlightStructure();
  SetCursorShape(kHelpCursor);
  event.handled = true;
}

void ElementLink::OnLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  if (scene_ != nullptr && state_ != nullptr) HighlightStructure();
  // Without a bound state a Shift-click falls through to the page branch.
  if (ShiftHeld() && state_ != nullptr) {
    // True only when both sides are hidden: a structure shown on the left alone gives false, so
    // both sides are then hidden.
    const bool shown = !state_->ShowLeft && !state_->ShowRight;
    SetObjectVisibility(state_, true, true, shown, shown);
  } else if (Toolkit().Window.StartupDone && scene_ != nullptr) {
    scene_->Actions().OpenStructurePage(uid_);  // the text viewer's NavigateTo
  }
  BringToFront();
  event.handled = true;
}

void ElementLink::OnRightClick(MouseEventArgs& event) {
  if (event.handled || StructureContextMenu() == nullptr || scene_ == nullptr) return;
  // Looks the state up by UID instead of using state_, so the menu also works before the first
  // update.
  OpenStructureMenu(*ObjectStateRegistry::GetOrCreate(uid_), scene_->Actions());
  BringToFront();
  event.handled = true;
}

void ElementLink::OnMouseWheel(MouseEventArgs& event) {
  if (parent != nullptr) parent->OnMouseWheel(event);
}
