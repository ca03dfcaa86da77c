// gui/PasswordBox.cpp
#include "gui/PasswordBox.h"

#include <GL/glew.h>

#include <algorithm>

#include "gui/Font.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"

namespace {

// Overwrites the characters in place before the string lets go of its buffer; volatile so that
// the stores are not dropped as dead.
void Wipe(std::string& secret) {
  volatile char* bytes = secret.empty() ? nullptr : &secret[0];
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
  secret.clear();
}

}  // namespace

PasswordBox::PasswordBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width)
    : TextBox(parent, name, top, left, width, false, false, CaseMode::AsTyped) {
  font = Toolkit().FixedFont;
  historyEnabled = false;
}

PasswordBox::~PasswordBox() {
  Wipe(text);
  for (std::string& line : lines) Wipe(line);
}

int32_t PasswordBox::PositionAt(const MouseEventArgs& event) {
  const std::string masked = MaskedText();
  // Where the masked text starts: at the left margin, or right-aligned when it is too long.
  const double origin = std::min(left + 4, left + width - font->TextWidth(masked) - 5);
  return font->IndexAtX(masked, event.x - origin);
}

void PasswordBox::OnLeftClick(MouseEventArgs& event) {
  if (Contains(event)) PlaceCaretAt(event);
}

void PasswordBox::OnDraw() {
  DrawFrame(false);
  bool scissor = false;
  PushScissor(*this, scissor);
  const std::string masked = MaskedText();
  // A text too long for the box is right-aligned so that its end stays visible.
  const int32_t rightAligned = width - marginLeft - marginRight - font->TextWidth(masked);
  const int32_t x = marginLeft >= rightAligned ? rightAligned : marginLeft;
  glColor4ub(textColour.r, textColour.g, textColour.b, Toolkit().Window.GuiAlpha);
  if (Toolkit().KeyboardFocus == this) {
    font->DrawTextWithCaret(masked, caret, true, x, marginTop);
  } else {
    font->DrawText(masked, x, marginTop);
  }
  PopScissor(scissor);
}

bool PasswordBox::SaveOrLoadState(bool, int32_t, TiXmlNode* parentNode) { return parentNode != nullptr; }

void PasswordBox::Cut() {
  Delete();
  CommitEdit();
}

void PasswordBox::Copy() {}
