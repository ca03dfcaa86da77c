/*
 * Draws a check box as a button whose face and caption follow the check state inherited from
 * CheckBox. OnDraw hands over to DrawFaceAndCaption, which picks a face through the virtual
 * DrawRaisedFace or DrawSunkenFace and then places the text with PlaceCaption.
 */
#include "gui/ToggleButton.h"

#include <GL/glew.h>

#include "gui/ButtonFace.h"
#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"

namespace {
// Gives 0 while no default font is set, so a button built that early starts with zero width and
// height.
int32_t ToggleLineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }
}  // namespace

ToggleButton::ToggleButton(Control* parent, const std::string& name, int32_t top, int32_t left,
                           const std::string& caption)
    : CheckBox(parent, name, top, left, nullptr, false, true) {
  SetWidth(4 * ToggleLineHeight());
  SetHeight(ToggleLineHeight());
  text = caption;
}

void ToggleButton::DrawRaisedFace() { DrawButtonFace(ButtonFace::Raised, width, height, disabled); }

void ToggleButton::DrawSunkenFace() { DrawButtonFace(ButtonFace::Sunken, width, height, disabled); }

ColorRGBA ToggleButton::CaptionDrawColor() const {
  // Hover is tested first, so it wins even over the disabled colour.
  if (IsHoverControl(this)) return hoverColor;
  if (disabled) return kDisabledCaptionColor;
  if (IsChecked()) return kCheckedCaptionColor;
  return CaptionColour();
}

void ToggleButton::DrawFaceAndCaption() {
  if (DrawsChecked()) {
    DrawSunkenFace();
  } else {
    DrawRaisedFace();
  }
  // The face is already drawn here; without text or a font only the caption is left out.
  if (text.empty() || !Toolkit().DefaultFont) return;
  const ColorRGBA colour = CaptionDrawColor();
  glColor4ub(colour.r, colour.g, colour.b, Toolkit().Window.GuiAlpha);
  const CaptionPlace place =
      PlaceCaption(alignment, width, height, Toolkit().DefaultFont->TextWidth(text), ToggleLineHeight(), margins);
  Toolkit().DefaultFont->DrawText(text, place.x, place.y);
}

void ToggleButton::OnDraw() { DrawFaceAndCaption(); }
