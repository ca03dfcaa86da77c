/*
 * Sends left clicks, right clicks and left-drag steps through one gate, Hand, which lets an event
 * pass untouched when it is already handled or another control is hovered.
 */
#include "gui/DragButton.h"

#include "gui/ToolkitContext.h"

DragButton::DragButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                       int32_t height, int normalPictureId, int pressedPictureId)
    : PictureButton(parent, name, top, left, width, height, normalPictureId, pressedPictureId, "") {}

void DragButton::OnLeftClick(MouseEventArgs& event) { Hand(leftClickHandler, event); }
void DragButton::OnRightClick(MouseEventArgs& event) { Hand(rightClickHandler, event); }
void DragButton::OnLeftDrag(MouseEventArgs& event) { Hand(leftDragHandler, event); }

void DragButton::Hand(const Handler& handler, MouseEventArgs& event) {
  if (event.handled || !IsHoverControl(this)) return;
  if (handler) {
    handler(this, event);
  } else {
    NotifyParent();
  }
  // Set after the handler returns, so the handler still sees handled as false, while a second Hand
  // call with this event does nothing.
  event.handled = true;
}
