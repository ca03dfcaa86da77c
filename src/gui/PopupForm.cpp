/*
 * Hides a pop-up on a click outside it. Show sets a flag that spares the form from the click that
 * opened it, and the next update clears the flag.
 */
#include "gui/PopupForm.h"

#include "gui/PictureButton.h"

PopupForm::PopupForm(Control* document, const std::string& name, int32_t top, int32_t left, int32_t width,
                     int32_t height)
    : MinimalForm(document, name, top, left, width, height) {}

void PopupForm::Show() {
  hidden = false;
  BringToFront();
  justShown = true;
}

void PopupForm::OnUpdate() {
  BringToFront();
  minimizeBox->Hide();
  justShown = false;
}

void PopupForm::OnLeftClick(MouseEventArgs& event) {
  // Always-hit is switched off just for the Contains test, so that the real bounds decide, and
  // then put back as it was.
  const bool catchesAll = alwaysHit;
  alwaysHit = false;
  const bool inside = Contains(event);
  alwaysHit = catchesAll;
  if (!inside && !justShown) Hide();
}

void PopupForm::OnRightClick(MouseEventArgs&) {}

void PopupForm::OnLeftDrag(MouseEventArgs& event) {
  if (!event.handled && !event.leftDown) OnLeftClick(event);
}
