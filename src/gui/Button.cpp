/*
 * Draws a captioned push button and turns mouse events into clicks. A left release over it at the
 * end of a drag is forwarded to OnLeftClick, so both ways share the same checks and notification
 * order; the right button works alike and opens the menu. The face is picked from the input state
 * at each drawing, and the caption is placed from the current size, so a resize needs no further
 * call.
 */
#include "gui/Button.h"

#include <GL/glew.h>

#include "gui/ButtonFace.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"

namespace {

int32_t ButtonLineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }

void SetButtonColor(const ColorRGBA& color) { glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha); }

}  // namespace

// A box 80 x 16 with a centred caption 30 wide and line height 16 gives x = 40 - 15 = 25 and y =
// 0; a centred caption 100 wide gets x = -10 and sticks out on both sides.
CaptionPlace PlaceCaption(int32_t alignment, int32_t width, int32_t height, int32_t captionWidth,
                          int32_t lineHeight, const CaptionMargins& margins) {
  CaptionPlace place;
  if (alignment & kCaptionLeft) {
    place.x = margins.left;
  } else if (alignment & kCaptionRight) {
    place.x = width - margins.right - captionWidth;
  } else if (alignment & kCaptionCenterX) {
    place.x = width / 2 - captionWidth / 2;
  }
  if (alignment & kCaptionTop) {
    place.y = margins.top;
  } else if (alignment & kCaptionBottom) {
    place.y = height - lineHeight - margins.bottom;
  } else if (alignment & kCaptionCenterY) {
    place.y = height / 2 - lineHeight / 2;
  }
  return place;
}

Button::Button(Control* parent, const std::string& name, int32_t top, int32_t left, const std::string& caption)
    : FixedSizeControl(parent, name, top, left, 4 * ButtonLineHeight(), ButtonLineHeight()) {
  // Qualified because a virtual call from a constructor would not reach a derived SetText anyway.
  Button::SetText(caption);
}

void Button::OnDraw() {
  GL::PushMatrix();
  if (LooksPressed()) {
    DrawSunkenFace();
  } else {
    DrawRaisedFace();
  }
  DrawCaption();
  GL::PopMatrix();
}

void Button::DrawCaption() {
  if (text.empty() || !Toolkit().DefaultFont) return;
  if (IsHoverControl(this)) {
    SetButtonColor(hoverColor);
  } else if (disabled) {
    SetButtonColor(kDisabledCaptionColor);
  } else {
    SetButtonColor(textColor);
  }
  const CaptionPlace place =
      PlaceCaption(alignment, width, height, Toolkit().DefaultFont->TextWidth(text), ButtonLineHeight(), margins);
  Toolkit().DefaultFont->DrawText(text, place.x, place.y);
}

void Button::OnLeftClick(MouseEventArgs& event) {
  if (disabled || event.handled) return;
  if (!IsHoverControl(this) && !Contains(event)) return;
  DropFocus();
  // The parent member is read after this returns, so a handler must leave the button alive until
  // the click is finished.
  clicked(this);
  if (parent != nullptr) parent->OnChildActivated(this);
  event.handled = true;
}

void Button::OnRightClick(MouseEventArgs& event) {
  if (event.handled) return;
  if (!IsHoverControl(this) && !Contains(event)) return;
  if (menu != nullptr) menu->OpenAtEvent(this, Toolkit().Input.current, nullptr);
  event.handled = true;
}

void Button::OnLeftDrag(MouseEventArgs& event) {
  if (!event.handled && !event.leftDown && Contains(event)) OnLeftClick(event);
}

void Button::OnRightDrag(MouseEventArgs& event) {
  if (!event.handled && !event.rightDown && Contains(event)) OnRightClick(event);
}

void Button::DrawRaisedFace() { DrawButtonFace(ButtonFace::Raised, width, height, disabled); }

void Button::DrawSunkenFace() { DrawButtonFace(ButtonFace::Sunken, width, height, disabled); }

void Button::SetText(const std::string& caption) {
  text = caption;
  if (!Toolkit().DefaultFont) return;
  const int32_t captionWidth = Toolkit().DefaultFont->TextWidth(caption);
  // With line height 16 the initial width is 64: a caption 56 wide leaves it, one 60 wide grows it
  // to 76.
  if (width < captionWidth + ButtonLineHeight() / 2) SetWidth(captionWidth + ButtonLineHeight());
}

void Button::SetMargins(int32_t top, int32_t left, int32_t right, int32_t bottom) {
  margins = {top, left, right, bottom};
}

bool Button::LooksPressed() const { return Toolkit().Input.previous.leftDown && IsHoverControl(this); }
